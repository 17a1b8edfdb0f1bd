// The package against the console program: the same poems, seeds, messages
// and reports for every shipped and fixture poet file, and the package as a
// program outside the tree installs it from its tarball.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import { examples, latin1Sea, missing, nativePoem, root, run, scratch, settingArgs, textOf, web, writeScratchFile } from './helpers.mjs';

const skip = missing({ wasm: true, native: true }) ?? false;
const { bytesOfText, loadPoet, check, defaultOptions } = skip ? {} : await import('../lib/index.js');

// The poet section of a case of tests/e2e/cases, as its bytes.
function casePoet(bytes) {
  const lines = bytes.toString('latin1').split(/(?<=\n)/);
  const start = lines.indexOf('--- poet\n');
  if (start < 0) return null;
  const end = lines.findIndex((line, i) => i > start && /^--- (poet|stdout)\n?$/.test(line));
  return Buffer.from(lines.slice(start + 1, end < 0 ? undefined : end).join(''), 'latin1');
}

// Every poet file the native tests use: examples/, tests/e2e/poets/, the
// broken and slipped files of tests/check/records/ and the poet of each case;
// and one in Latin-1, given as bytes.
function poetFiles(folder) {
  const files = examples.map((path) => ({ name: path.slice(root.length + 1), bytes: readFileSync(path) }));
  for (const poets of ['tests/e2e/poets', 'tests/check/records']) {
    for (const entry of readdirSync(join(root, poets), { recursive: true })) {
      if (entry.endsWith('.txt')) files.push({ name: `${poets}/${entry}`, bytes: readFileSync(join(root, poets, entry)) });
    }
  }
  const cases = join(root, 'tests/e2e/cases');
  for (const name of readdirSync(cases)) {
    const bytes = casePoet(readFileSync(join(cases, name)));
    if (bytes) files.push({ name: `tests/e2e/cases/${name}`, bytes });
  }
  files.push({ name: 'Latin-1', bytes: latin1Sea() });
  return files.map((file) => ({ ...file, path: writeScratchFile(folder, `${files.indexOf(file)}.txt`, file.bytes) }));
}

// The report of -C written again from the records and counts of a check alone.
function reportOfRecords({ findings, counts, forms }) {
  const header = counts ? Object.entries(counts).map(([part, n]) => `${part[0].toUpperCase()}${part.slice(1)}: ${n}\n`) : [];
  if (forms) header.push(`Forms: ${forms.text}\n`);
  const block = (severity) => {
    const records = findings.filter((finding) => finding.severity === severity);
    const lines = records.map(({ line, text }) => (line === 0 ? `${text}\n` : `Line ${line}: ${text}\n`));
    return [...lines, `${records.length} ${severity}${records.length === 1 ? '' : 's'}\n`];
  };
  const notes = findings.some((finding) => finding.severity === 'note') ? block('note') : [];
  return [...header, ...block('finding'), ...notes].join('');
}

test('check gives the report of -C and its records, loadPoet the poems or the message of the console', { skip }, async (t) => {
  const files = poetFiles(scratch(t));
  assert.ok(files.length > 80);
  for (const { name, bytes, path } of files) {
    const checked = await check(new Uint8Array(bytes));
    assert.equal(checked.report, run(path, ['-C']).toString(), name);
    assert.equal(reportOfRecords(checked), checked.report, name);
    for (const { text, message, fix } of checked.findings) {
      assert.ok(text.startsWith(message) && text.endsWith(fix), text);
    }

    const printed = run(path, ['-S7', '-N1']);
    const expected = printed.toString();
    if (expected.startsWith('\n\n')) {
      const poet = await loadPoet(new Uint8Array(bytes));
      const { poem } = composeAsConsole(poet, { seed: 7 });
      assert.equal(`\n\n${poem}`, textOf(printed), name);
      assert.deepEqual(Buffer.concat([Buffer.from('\n\n'), bytesOfText(poem)]), printed, name);
      poet.free();
    } else {
      await assert.rejects(loadPoet(new Uint8Array(bytes)), { message: expected }, name);
    }
  }
});

// A poem as the console prints it: the empty one too, of which compose
// throws, saying why and what the next seed is.
function composeAsConsole(poet, settings) {
  try {
    return poet.compose(settings);
  } catch (error) {
    if (!error.emptyPoem) throw error;
    return { poem: '', nextSeed: error.nextSeed };
  }
}

// The poems and seeds that `versifax FILE -S<seed> -N<count> -I ...` prints,
// composed one after another from the seed each gives for the next.
function composeLikeBatch(poet, { seed, count, ...settings }) {
  let printed = '';
  for (let i = 0; i < count; ++i) {
    const { poem, nextSeed } = composeAsConsole(poet, { seed, ...settings });
    printed += `\n\n-S${seed}\n${poem}`;
    seed = nextSeed;
  }
  return printed;
}

// The table of broken and slipped poet files: by file, the kind, line and
// severity of each record, in the order of the report.
function recordsTable() {
  const table = new Map();
  for (const line of readFileSync(join(root, 'tests/check/records.table'), 'utf8').split('\n')) {
    if (line === '' || line.startsWith('#')) continue;
    const [file, number, kind, severity] = line.split(' ');
    table.set(file, [...(table.get(file) ?? []), { kind, line: Number(number), severity }]);
  }
  return table;
}

test('check gives the records of the table of broken and slipped files', { skip }, async () => {
  const table = recordsTable();
  const folder = join(root, 'tests/check/records');
  assert.deepEqual([...table.keys()].sort(), readdirSync(folder).sort());
  for (const [name, expected] of table) {
    const { findings } = await check(new Uint8Array(readFileSync(join(folder, name))));
    assert.deepEqual(findings.map(({ kind, line, severity }) => ({ kind, line, severity })), expected, name);
  }
});

test('compose throws for a poem that no line fits in, with the seed of the next poem, as the console prints it empty', { skip }, async () => {
  const path = join(root, 'tests/check/records/slips_of_nouns.txt');
  const poet = await loadPoet(new Uint8Array(readFileSync(path)));
  let empty = 0;
  for (let seed = 1; seed <= 40; ++seed) {
    try {
      poet.compose({ seed });
    } catch (error) {
      assert.equal(error.emptyPoem, true);
      assert.match(error.message, /64000 bytes/);
      ++empty;
    }
  }
  assert.ok(empty > 0);
  assert.equal(composeLikeBatch(poet, { seed: 1, count: 40 }), run(path, ['-S1', '-N40', '-I']).toString());
  poet.free();
});

test('check gives the note on form groups apart from the findings, and null without form groups', { skip }, async () => {
  const mountain = readFileSync(join(root, 'examples/mountain-winter.txt'));
  const one = [
    '&EXCLAMATIONS', 'oh', '&ENDEXCLAMATIONS', '&NOUNS', 'the king(he)/person/', '&ENDNOUNS',
    '&VERBS', '/person/person/', '*sub {waits|wait} for *obj', '&ENDVERBS', '&QUALITIES', '&ENDQUALITIES', '',
  ].join('\n');
  const cases = [
    {
      name: 'one verb with forms',
      text: one,
      forms: { count: 1, text: '1 entry holds form groups, which only -F chooses; without it their braces stand in the poems as written' },
    },
    { name: 'sea.txt', text: readFileSync(join(root, 'examples/sea.txt')), forms: null },
    { name: 'a file that stops at a marker', text: one.replace('&ENDVERBS', '&ENDVERB'), forms: null },
  ];
  for (const { name, text, forms } of cases) {
    const result = await check(text);
    assert.deepEqual(result.forms, forms, name);
    assert.ok(!result.findings.some((finding) => finding.text.includes('form groups, which only -F')), name);
  }
  const { forms } = await check(mountain);
  assert.ok(forms.count > 100, 'the form groups of mountain-winter.txt');
  assert.equal(forms.text, `${forms.count} entries hold form groups, which only -F chooses; without it their braces stand in the poems as written`);
  assert.deepEqual((await check(one)).findings, []);
});

test('compose with fluent gives the poems and seeds of the console\'s -F for every poet file', { skip }, async (t) => {
  const settings = [
    { lines: 6, width: 60 },
    { lines: 3, width: 24 },
    { lines: 9, width: 0 },
  ];
  const files = poetFiles(scratch(t));
  let composed = 0;
  for (const [index, { name, bytes, path }] of files.entries()) {
    const setting = { seed: 100 + index, count: 5, ...settings[index % settings.length], fluent: true };
    const expected = textOf(run(path, [...settingArgs(setting), `-N${setting.count}`, '-I']));
    if (!expected.startsWith('\n\n')) continue; // does not load: the first test compares the message
    const poet = await loadPoet(new Uint8Array(bytes));
    assert.equal(composeLikeBatch(poet, setting), expected, name);
    poet.free();
    ++composed;
  }
  assert.ok(composed > 40);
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
    // Exact and fluent poems in turn, from the one composer the poet keeps.
    for (const setting of settings.flatMap((setting) => [setting, { ...setting, fluent: true }])) {
      const native = { ...setting, lines: Math.max(0, setting.lines), width: Math.max(0, setting.width) };
      const { poem, nextSeed } = poet.compose(setting);
      assert.equal(poem, nativePoem(file, native), `${file} ${JSON.stringify(setting)}`);
      const seeds = run(file, [...settingArgs(native), '-N2', '-I']).toString();
      assert.equal(`-S${nextSeed}`, seeds.match(/^-S\d+$/gm)[1], `${file} ${JSON.stringify(setting)}`);
    }
    // Defaults as the console's -L6 -W60 without -F, and one poem after another as -N -I.
    assert.equal(poet.compose({ seed: 3 }).poem, nativePoem(file, { seed: 3, lines: 6, width: 60 }));
    for (const fluent of [false, true]) {
      const expected = run(file, ['-S11', '-N20', '-I', ...(fluent ? ['-F'] : [])]).toString();
      assert.equal(composeLikeBatch(poet, { seed: 11, count: 20, fluent }), expected, `${file} fluent: ${fluent}`);
    }
    poet.free();
  }
});

test('an option left out has the library\'s default, which defaultOptions gives: the console\'s', { skip }, async () => {
  assert.deepEqual(await defaultOptions(), { lines: 6, width: 60, fluent: false });
  const file = join(root, 'examples/mountain-winter.txt');
  const poet = await loadPoet(readFileSync(file));
  for (const [given, args] of [[{ lines: 3 }, ['-L3']], [{ width: 20 }, ['-W20']], [{ fluent: true }, ['-F']], [{}, []]]) {
    const { poem } = poet.compose({ seed: 9, ...given });
    assert.equal(`\n\n${poem}`, run(file, ['-S9', '-N1', ...args]).toString(), JSON.stringify(given));
  }
  poet.free();
});

test('compose refuses what is no seed, no number of lines or width, no flag for fluent, and a freed poet', { skip }, async () => {
  const poet = await loadPoet(readFileSync(join(root, 'examples/sea.txt')));
  for (const options of [{}, { seed: -1 }, { seed: 2 ** 32 }, { seed: 1.5 }, { seed: '7' }, { seed: 1, lines: 2 ** 31 }, { seed: 1, width: NaN }]) {
    assert.throws(() => poet.compose(options), RangeError, JSON.stringify(options));
  }
  for (const fluent of [1, 'true', null]) {
    assert.throws(() => poet.compose({ seed: 1, fluent }), TypeError, JSON.stringify(fluent));
  }
  poet.free();
  assert.throws(() => poet.compose({ seed: 1 }), /freed/);
  await assert.rejects(loadPoet(42), TypeError);
  await assert.rejects(check(null), TypeError);
});

test('a program outside the tree installs the packed package and uses it, types included', { skip }, async (t) => {
  const folder = scratch(t);
  const npm = { env: { ...process.env, npm_config_cache: join(folder, 'npm-cache') } }; // nothing outside the folder
  // The package and its one dependency, phonemizer, packed from the tree's own install.
  const pack = (cwd) => join(folder, execFileSync('npm', ['pack', '--silent', '--pack-destination', folder], { cwd, ...npm }).toString().trim());
  const tarballs = [pack(join(web, 'node_modules/phonemizer')), pack(web)];
  const project = join(folder, 'project');
  mkdirSync(project);
  writeFileSync(join(project, 'package.json'), JSON.stringify({ name: 'poems', private: true, type: 'module' }));
  execFileSync('npm', ['install', '--silent', '--no-audit', '--no-fund', '--offline', ...tarballs], { cwd: project, ...npm });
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
    const { poem, nextSeed }: { poem: string; nextSeed: number } = poet.compose({ seed: 1, lines: 2, width: 40, fluent: true });
    await poet.hear({ phonemes: (text: string, voice: string) => text + voice });
    const rhymed: string = poet.compose({ seed: 1, scheme: 'aabb', syllables: [8, 10] }).poem + poet.voice;
    const { findings, forms }: { findings: Finding[]; forms: { count: number; text: string } | null } = await check('&NOUNS');
    const line: number | null = findings[0].line;
    poet.free();
    export { poem, nextSeed, line, forms, rhymed };
  `);
  writeFileSync(join(project, 'bad.ts'), `
    import { loadPoet } from 'versifax';
    const poet = await loadPoet('x');
    poet.compose({ lines: 2 });
    poet.compose({ seed: 1, fluent: 1 });
    poet.compose({ seed: 1, syllables: '8-10' });
  `);
  execFileSync(tsc, [...options, 'good.ts'], { cwd: project });
  assert.throws(
    () => execFileSync(tsc, [...options, 'bad.ts'], { cwd: project, stdio: 'pipe' }),
    (error) => /bad\.ts.*'seed' is missing.*bad\.ts.*'number' is not assignable to type 'boolean.*bad\.ts.*'string' is not assignable to type 'number \| \[least/s.test(error.stdout),
  );
});
