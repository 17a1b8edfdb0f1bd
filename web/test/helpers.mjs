// What the package and browser tests share: the repository's paths, the
// native console program as the oracle, scratch folders, a static server for
// web/dist and headless Chromium.
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { delimiter, extname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { textOfBytes } from '../lib/bytes.js';

export const web = fileURLToPath(new URL('..', import.meta.url));
export const root = join(web, '..');
export const dist = join(web, 'dist');
export const examples = readdirSync(join(root, 'examples'))
  .filter((name) => name.endsWith('.txt'))
  .map((name) => join(root, 'examples', name));

// The console program of the native build (the README's commands build it).
export const versifax = process.env.VERSIFAX_BIN ?? join(root, 'build', 'versifax');

/** Why the tests that need these cannot run, or null when they can. */
export function missing({ wasm = false, page = false, native = false, browser = false }) {
  if (wasm && !existsSync(join(web, 'lib', 'versifax_wasm.wasm'))) {
    return 'web/lib/versifax_wasm.wasm is missing: run web/build (it needs emscripten)';
  }
  if (page && !existsSync(join(dist, 'index.html'))) return 'web/dist is missing: run web/build';
  if (native && !existsSync(versifax)) return `no console program at ${versifax}: build it (README) or set VERSIFAX_BIN`;
  if (browser && chromium() === null) return 'no Chromium: apt-get install chromium, or set CHROMIUM_PATH';
  return null;
}

/** A new scratch folder, removed when the process ends. */
export function scratch(t, name = 'versifax-') {
  const folder = mkdtempSync(join(tmpdir(), name));
  t.after(() => rmSync(folder, { recursive: true, force: true }));
  return folder;
}

// The home, cache and runtime folder of the programs these tests start, so
// that none writes the user's or /tmp (espeak-ng's sound libraries write to
// the home and runtime folders as they start).
const home = mkdtempSync(join(tmpdir(), 'versifax-home-'));
process.on('exit', () => rmSync(home, { recursive: true, force: true }));
export const scratchEnvironment = {
  ...process.env,
  HOME: home,
  XDG_CACHE_HOME: join(home, '.cache'),
  XDG_RUNTIME_DIR: join(home, 'run'),
};

/** Runs the console program on `file` with `args`; its whole standard output as bytes. */
export function run(file, args) {
  const result = spawnSync(versifax, [file, ...args], {
    input: '',
    maxBuffer: 1 << 28,
    env: scratchEnvironment,
  });
  if (result.error) throw result.error;
  return result.stdout;
}

/** The arguments of the console program for these settings: -S, -L, -W, and -F when `fluent`. */
export function settingArgs({ seed, lines, width, fluent = false }) {
  return [`-S${seed}`, `-L${lines}`, `-W${width}`, ...(fluent ? ['-F'] : [])];
}

/** Bytes as the package and the page read them: UTF-8, and each byte that is not as a lone surrogate. */
export const textOf = (bytes) => textOfBytes(bytes).text;

/**
 * The poem that `versifax FILE -S<seed> -N1 -L<lines> -W<width>` (with -F when `fluent`) prints
 * after its two line feeds, read as the package reads it.
 */
export function nativePoem(file, settings) {
  return textOf(run(file, [...settingArgs(settings), '-N1'])).replace(/^\n\n/, '');
}

/** examples/sea.txt in Latin-1: "été" before every captain, and "ô" in an exclamation. */
export function latin1Sea() {
  const sea = readFileSync(join(root, 'examples/sea.txt'), 'latin1');
  return Buffer.from(sea.replaceAll('the captain(he)', '\xe9t\xe9 the captain(he)').replace('\n&ENDEXCLAMATIONS', '\n\xf4 sea\n&ENDEXCLAMATIONS'), 'latin1');
}

export function writeScratchFile(folder, name, bytes) {
  const path = join(folder, name);
  writeFileSync(path, bytes);
  return path;
}

export function chromium() {
  if (process.env.CHROMIUM_PATH) return existsSync(process.env.CHROMIUM_PATH) ? process.env.CHROMIUM_PATH : null;
  for (const folder of (process.env.PATH ?? '').split(delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      if (folder && existsSync(join(folder, name))) return join(folder, name);
    }
  }
  return null;
}

const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm' };

/** Serves web/dist on a free port of 127.0.0.1; its address, and close() to stop it. */
export async function serveDist() {
  const server = createServer((request, response) => {
    const path = new URL(request.url, 'http://localhost').pathname;
    const file = join(dist, path === '/' ? 'index.html' : path);
    if (!file.startsWith(dist) || !existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': types[extname(file)] ?? 'application/octet-stream' });
    response.end(readFileSync(file));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}

/** Headless Chromium from the system, with a new empty profile in `profile`, saving downloads in `downloads`. */
export async function launchBrowser(profile, downloads = join(profile, 'downloads')) {
  const { default: puppeteer } = await import('puppeteer-core');
  const args = [
    '--disable-gpu',
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
  ];
  if (process.getuid?.() === 0) args.push('--no-sandbox'); // Chromium's sandbox refuses to run as root
  return puppeteer.launch({
    executablePath: chromium(),
    headless: true,
    userDataDir: profile,
    args,
    downloadBehavior: { policy: 'allow', downloadPath: downloads },
  });
}
