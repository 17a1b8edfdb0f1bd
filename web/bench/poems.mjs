// Writes the first POEMS poems from seed 1 as `versifax FILE -S1 -NPOEMS` does,
// so that the benchmark can see that both make the same poems.
import { readFileSync } from 'node:fs';
import { loadPoet } from '../lib/index.js';

const [file, count] = [process.argv[2], Number(process.argv[3])];
const poet = await loadPoet(readFileSync(file));
let seed = 1;
const poems = [];
for (let i = 0; i < count; ++i) {
  const { poem, nextSeed } = poet.compose({ seed });
  poems.push(`\n\n${poem}`);
  seed = nextSeed;
}
process.stdout.write(poems.join(''));
