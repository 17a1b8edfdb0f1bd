// Bundles the page into the given folder: index.html, style.css, page.js (the
// editor and the poems, with every vocabulary of the examples folder inside,
// so that picking one fetches nothing), worker.js (the library) and its wasm,
// and apart from them the chunk of phonemizer (espeak-ng), which the worker
// fetches only when a poem asks for a rhyme scheme or syllables.
// The options of a poem before the user sets any are the library's defaults.
import { build } from 'esbuild';
import { copyFileSync, mkdirSync, readdirSync, readFileSync, rmSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { defaultOptions } from '../lib/index.js';

const [examples, dist] = process.argv.slice(2);
const here = new URL('.', import.meta.url).pathname;
const utf8 = new TextDecoder('utf-8', { fatal: true, ignoreBOM: true });

// poet.txt first: the page opens on it.
const names = readdirSync(examples)
  .filter((name) => name.endsWith('.txt'))
  .sort((a, b) => (a === 'poet.txt' ? -1 : b === 'poet.txt' ? 1 : a.localeCompare(b)));
const vocabularies = [];
for (const name of names) {
  const bytes = readFileSync(join(examples, name));
  let text;
  try {
    text = utf8.decode(bytes);
  } catch {
    throw new Error(`${name} is not UTF-8, which the page's editor needs`);
  }
  vocabularies.push({ name, text });
}

const defaults = await defaultOptions();

const vocabularyModule = {
  name: 'vocabularies',
  setup(bundler) {
    bundler.onResolve({ filter: /^virtual:(vocabularies|defaults)$/ }, ({ path }) => ({ path, namespace: 'versifax' }));
    bundler.onLoad({ filter: /.*/, namespace: 'versifax' }, ({ path }) => ({
      contents: JSON.stringify(path === 'virtual:defaults' ? defaults : vocabularies),
      loader: 'json',
    }));
  },
};

rmSync(dist, { recursive: true, force: true });
mkdirSync(dist, { recursive: true });
await build({
  entryPoints: [join(here, 'page.js'), join(here, 'worker.js')],
  outdir: dist,
  bundle: true,
  minify: true,
  format: 'esm',
  splitting: true, // phonemizer's import() becomes a chunk of its own
  chunkNames: 'chunks/[name]-[hash]',
  platform: 'browser',
  target: 'es2022',
  external: ['node:*'], // lib/index.js reads its wasm with node:fs only in Node
  plugins: [vocabularyModule],
  logLevel: 'warning',
});
for (const file of ['index.html', 'style.css', 'favicon.svg']) copyFileSync(join(here, file), join(dist, file));
copyFileSync(join(here, '../lib/versifax_wasm.wasm'), join(dist, 'versifax_wasm.wasm'));

const sizes = readdirSync(dist, { recursive: true })
  .filter((file) => statSync(join(dist, file)).isFile())
  .map((file) => [file, statSync(join(dist, file)).size]);
for (const [file, size] of sizes) console.log(`${String(size).padStart(9)}  ${file}`);
console.log(`${String(sizes.reduce((sum, [, size]) => sum + size, 0)).padStart(9)}  in all`);
