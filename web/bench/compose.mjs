// Composing rate of the package in Node: poems of 6 lines at width 60, one
// after another from seed 1 as -N gives them (fluently, as -F, with
// "fluent"), in poem lines per second; the median of five runs.
// Usage: node compose.mjs FILE POEMS [fluent]
import { readFileSync } from 'node:fs';
import { loadPoet } from '../lib/index.js';

const [file, count, fluent] = [process.argv[2], Number(process.argv[3]), process.argv[4] === 'fluent'];
const poet = await loadPoet(readFileSync(file));

function composeAll() {
  let seed = 1;
  for (let i = 0; i < count; ++i) seed = poet.compose({ seed, fluent }).nextSeed;
}

composeAll(); // warm up: the engine compiles the hot paths first
const rates = [];
for (let run = 0; run < 5; ++run) {
  const start = process.hrtime.bigint();
  composeAll();
  rates.push((count * 6) / (Number(process.hrtime.bigint() - start) / 1e9));
}
console.log(Math.round(rates.sort((a, b) => a - b)[2]));
