// The package against the console program: the same poems, seeds, messages
// and reports for every shipped and fixture poet file, and the package as a
// program outside the tree installs it from its tarball.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import { examples, missing, nativePoem, root, run, scratch, web, writeScratchFile } from './helpers.mjs';

const skip = missing({ wasm: true, native: true }) ?? false;
const { loadPoet, check } = skip ? {} : await import('../lib/index.js');

// The poet section of a case of tests/e2e/cases, as its bytes.
function casePoet(bytes) {
  const lines = bytes.toString('latin1').split(/(?<=\n)/);
  const start = lines.indexOf('--- poet\n');
  if (start < 0) return null;
  const end = lines.findIndex((line, i) => i > start && /^--- (poet|stdout)\n?$/.test(line));
  return Buffer.from(lines.slice(start + 1, end < 0 ? undefined : end).join(''), 'latin1');
}

// Every poet file the native tests use: examples/, tests/e2e/poets/ and the
// poet of each case; and one in Latin-1, given as bytes.
function poetFiles(folder) {
  const files = examples.map((path) => ({ name: path.slice(root.length + 1), bytes: readFileSync(path) }));
  const poets = join(root, 'tests/e2e/poets');
  for (const entry of readdirSync(poets, { recursive: true })) {
    if (entry.endsWith('.txt')) files.push({ name: `tests/e2e/poets/${entry}`, bytes: readFileSync(join(poets, entry)) });
  }
  const cases = join(root, 'tests/e2e/cases');
  for (const name of readdirSync(cases)) {
    const bytes = casePoet(readFileSync(join(cases, name)));
    if (bytes) files.push({ name: `tests/e2e/cases/${name}`, bytes });
  }
  const sea = readFileSync(join(root, 'examples/sea.txt'), 'latin1');
  files.push({ name: 'Latin-1', bytes: Buffer.from(sea.replaceAll('the captain(he)', '\xe9t\xe9 the captain(he)'), 'latin1') });
  return files.map((file) => ({ ...file, path: writeScratchFile(folder, `${files.indexOf(file)}.txt`, file.bytes) }));
}

test('check gives the report of -C and its findings, loadPoet the poems or the message of the console', { skip }, async (t) => {
  const files = poetFiles(scratch(t));
  assert.ok(files.length > 60);
  for (const { name, bytes, path } of files) {
    const { report, findings, counts } = await check(new Uint8Array(bytes));
    assert.equal(report, run(path, ['-C']).toString(), name);
    // The parsed records give back the report's lines.
    const header = counts ? Object.entries(counts).map(([part, n]) => `${part[0].toUpperCase()}${part.slice(1)}: ${n}\n`) : [];
    const lines = findings.map(({ line, text }) => (line === null ? `${text}\n` : `Line ${line}: ${text}\n`));
    const closing = `${findings.length} ${findings.length === 1 ? 'finding' : 'findings'}\n`;
    assert.equal([...header, ...lines, closing].join(''), report, name);

    const expected = run(path, ['-S7', '-N1']).toString();
    if (expected.startsWith('\n\n')) {
      const poet = await loadPoet(new Uint8Array(bytes));
      assert.equal(`\n\n${poet.compose({ seed: 7 }).poem}`, expected, name);
      poet.free();
    } else {
      await assert.rejects(loadPoet(new Uint8Array(bytes)), { message: expected }, name);
    }
  }
});

test('compose gives the poem and the next seed of the console for each seed, number of lines and width', { skip }, async () => {
  const settings = [
    { seed: 1, lines: 6, width: 60 },
    { seed: 0, lines: 6, width: 60 },
    { seed: 4294967295, lines: 3, width: 20 },
    { seed: 2147483648, lines: 1, width: 0 },
    { seed: 27, lines: 0, width: 60 },
    { seed: 99, lines: -3, width: -1 }, // as -L0 and -W0: the console reads no sign
    { seed: 12345, lines: 40, width: 100000 },
    { seed: 5, lines: 5000, width: 60 }, // ends at the poem buffer
  ];
  for (const file of examples) {
    const text = readFileSync(file, 'utf8');
    const poet = await loadPoet(text); // as a string
    for (const setting of settings) {
      const native = { ...setting, lines: Math.max(0, setting.lines), width: Math.max(0, setting.width) };
      const { poem, nextSeed } = poet.compose(setting);
      assert.equal(poem, nativePoem(file, native), `${file} ${JSON.stringify(setting)}`);
      const seeds = run(file, [`-S${native.seed}`, '-N2', '-I', `-L${native.lines}`, `-W${native.width}`]).toString();
      assert.equal(`-S${nextSeed}`, seeds.match(/^-S\d+$/gm)[1], `${file} ${JSON.stringify(setting)}`);
    }
    // Defaults as the console's -L6 -W60, and one poem after another as -N.
    assert.equal(poet.compose({ seed: 3 }).poem, nativePoem(file, { seed: 3, lines: 6, width: 60 }));
    let seed = 11;
    const poems = [];
    for (let i = 0; i < 20; ++i) ({ poem: poems[i], nextSeed: seed } = poet.compose({ seed }));
    assert.equal(poems.map((poem) => `\n\n${poem}`).join(''), run(file, ['-S11', '-N20']).toString());
    poet.free();
  }
});

test('compose refuses what is no seed, no number of lines or width, fluent and a freed poet', { skip }, async () => {
  const poet = await loadPoet(readFileSync(join(root, 'examples/sea.txt')));
  for (const options of [{}, { seed: -1 }, { seed: 2 ** 32 }, { seed: 1.5 }, { seed: '7' }, { seed: 1, lines: 2 ** 31 }, { seed: 1, width: NaN }]) {
    assert.throws(() => poet.compose(options), RangeError, JSON.stringify(options));
  }
  assert.throws(() => poet.compose({ seed: 1, fluent: true }), /not supported yet/);
  poet.free();
  assert.throws(() => poet.compose({ seed: 1 }), /freed/);
  await assert.rejects(loadPoet(42), TypeError);
  await assert.rejects(check(null), TypeError);
});

test('a program outside the tree installs the packed package and uses it, types included', { skip }, async (t) => {
  const folder = scratch(t);
  const npm = { env: { ...process.env, npm_config_cache: join(folder, 'npm-cache') } }; // nothing outside the folder
  const tarball = execFileSync('npm', ['pack', '--silent', '--pack-destination', folder], { cwd: web, ...npm }).toString().trim();
  const project = join(folder, 'project');
  mkdirSync(project);
  writeFileSync(join(project, 'package.json'), JSON.stringify({ name: 'poems', private: true, type: 'module' }));
  execFileSync('npm', ['install', '--silent', '--no-audit', '--no-fund', '--offline', join(folder, tarball)], { cwd: project, ...npm });
  const script = `
    import { readFileSync } from 'node:fs';
    import { check, loadPoet } from 'versifax';
    const text = readFileSync(process.argv[2]);
    const poet = await loadPoet(text);
    const { poem, nextSeed } = poet.compose({ seed: 7, lines: 4, width: 30 });
    process.stdout.write(JSON.stringify({ poem, nextSeed, report: (await check(text)).report }));
    poet.free();
  `;
  writeFileSync(join(project, 'poems.mjs'), script);
  const file = join(root, 'examples/city-night.txt');
  const result = JSON.parse(execFileSync(process.execPath, ['poems.mjs', file], { cwd: project }));
  assert.equal(result.poem, nativePoem(file, { seed: 7, lines: 4, width: 30 }));
  assert.equal(`-S${result.nextSeed}`, run(file, ['-S7', '-N2', '-I', '-L4', '-W30']).toString().match(/^-S\d+$/gm)[1]);
  assert.equal(result.report, run(file, ['-C']).toString());

  // The types: a TypeScript program that uses the API compiles, one that misuses it does not.
  const tsc = join(web, 'node_modules/.bin/tsc');
  const options = ['--noEmit', '--strict', '--module', 'nodenext', '--moduleResolution', 'nodenext', '--target', 'es2022'];
  writeFileSync(join(project, 'good.ts'), `
    import { check, loadPoet, type Finding } from 'versifax';
    const poet = await loadPoet(new Uint8Array([38]));
    const { poem, nextSeed }: { poem: string; nextSeed: number } = poet.compose({ seed: 1, lines: 2, width: 40, fluent: false });
    const findings: Finding[] = (await check('&NOUNS')).findings;
    const line: number | null = findings[0].line;
    poet.free();
    export { poem, nextSeed, line };
  `);
  writeFileSync(join(project, 'bad.ts'), `
    import { loadPoet } from 'versifax';
    const poet = await loadPoet('x');
    poet.compose({ lines: 2 });
  `);
  execFileSync(tsc, [...options, 'good.ts'], { cwd: project });
  assert.throws(
    () => execFileSync(tsc, [...options, 'bad.ts'], { cwd: project, stdio: 'pipe' }),
    (error) => /bad\.ts.*'seed' is missing/s.test(error.stdout),
  );
});
