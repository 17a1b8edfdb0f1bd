// Composing rate of the package in Node: poems of 6 lines at width 60, one
// after another from seed 1 as -N gives them (fluently, as -F, with
// "fluent"; rhyming, as -F -Raabb, with "rhymed", heard through phonemizer
// first, the time of which goes to standard error), in poem lines per
// second; the median of five runs.
// Usage: node compose.mjs FILE POEMS [exact|fluent|rhymed]
import { readFileSync } from 'node:fs';
import { loadPoet } from '../lib/index.js';

const [file, count, way] = [process.argv[2], Number(process.argv[3]), process.argv[4]];
const poet = await loadPoet(readFileSync(file));
const options = { fluent: way !== 'exact', scheme: way === 'rhymed' ? 'aabb' : '' };
if (way === 'rhymed') {
  const start = process.hrtime.bigint();
  await poet.hear();
  console.error(`hearing through phonemizer: ${Math.round(Number(process.hrtime.bigint() - start) / 1e6)} ms`);
}

function composeAll() {
  let seed = 1;
  for (let i = 0; i < count; ++i) seed = poet.compose({ seed, ...options }).nextSeed;
}

composeAll(); // warm up: the engine compiles the hot paths first
const rates = [];
for (let run = 0; run < 5; ++run) {
  const start = process.hrtime.bigint();
  composeAll();
  rates.push((count * 6) / (Number(process.hrtime.bigint() - start) / 1e9));
}
console.log(Math.round(rates.sort((a, b) => a - b)[2]));
