// Writes the first POEMS poems from seed 1 as `versifax FILE -S1 -NPOEMS` does
// (with -F for "fluent"), so that the benchmark can see that both make the
// same poems. Usage: node poems.mjs FILE POEMS [fluent]
import { readFileSync } from 'node:fs';
import { loadPoet } from '../lib/index.js';

const [file, count, fluent] = [process.argv[2], Number(process.argv[3]), process.argv[4] === 'fluent'];
const poet = await loadPoet(readFileSync(file));
let seed = 1;
const poems = [];
for (let i = 0; i < count; ++i) {
  const { poem, nextSeed } = poet.compose({ seed, fluent });
  poems.push(`\n\n${poem}`);
  seed = nextSeed;
}
process.stdout.write(poems.join(''));
