// The page in headless Chromium: the console's poems for every shipped
// vocabulary, fluent and exact, findings at their lines while typing, the
// loader's message, the link and its notice, the settings' errors, the poem's
// columns, hostile text shown as text, files that are not UTF-8 or end their
// lines otherwise, and files that are huge or binary.
// VERSIFAX_SCREENSHOT=path saves the picture of the page there.
import assert from 'node:assert/strict';
import { existsSync, readFileSync, rmSync, statSync } from 'node:fs';
import { basename, join } from 'node:path';
import { test } from 'node:test';
import { examples, latin1Sea, launchBrowser, missing, nativePoem, run, scratch, serveDist, settingArgs, textOf, writeScratchFile } from './helpers.mjs';

const skip = missing({ page: true, native: true, browser: true }) ?? false;

// The page served, a browser and the pages opened in it. Each page records
// what must never happen on it: dialogs, script errors, refusals of its
// policy, requests after it has loaded (but for phonemizer's chunk on a page
// that asked for rhyme), and phonemizer's chunk on a page that did not; the
// end of the test checks them all, then closes the browser and the server. Hooks run in the order they
// are made, so this one comes before the removal of the browser's profile,
// which a running browser still writes to.
async function playground(t) {
  let server = null;
  let browser = null;
  const pages = [];
  t.after(async () => {
    try {
      for (const { page, events } of pages) {
        assert.deepEqual(events.dialogs, [], 'no dialog opens');
        assert.deepEqual(events.errors, [], 'no script error');
        assert.deepEqual(await page.evaluate(() => window.violations ?? []), [], 'nothing breaks the policy');
        const later = events.requests.slice(events.loaded);
        assert.deepEqual(events.rhymes ? later.filter((url) => !isPhonemizer(url)) : later, [], 'no request after the page has loaded');
        if (!events.rhymes) assert.deepEqual(events.requests.filter(isPhonemizer), [], 'no phonemizer without rhyme');
      }
    } finally {
      await browser?.close();
      await server?.close();
    }
  });
  server = await serveDist();
  const profile = scratch(t, 'versifax-chromium-');
  const downloads = join(profile, 'downloads');
  browser = await launchBrowser(profile, downloads);
  return Object.assign(async function open(hash = '') {
    const page = await browser.newPage();
    const events = { dialogs: [], errors: [], requests: [] };
    page.on('dialog', (dialog) => {
      events.dialogs.push(dialog.message());
      dialog.dismiss();
    });
    page.on('pageerror', (error) => events.errors.push(error.message));
    page.on('console', (message) => message.type() === 'error' && events.errors.push(message.text()));
    page.on('request', (request) => request.url().startsWith('data:') || events.requests.push(request.url()));
    await page.evaluateOnNewDocument(() => {
      document.addEventListener('securitypolicyviolation', (event) => {
        (window.violations ??= []).push(`${event.violatedDirective} ${event.blockedURI}`);
      });
    });
    await page.goto(`${server.url}${hash}`);
    await page.waitForSelector('#poem[data-seed]');
    events.loaded = events.requests.length;
    eventsOf.set(page, events);
    pages.push({ page, events });
    return page;
  }, { downloads });
}

// What each page opened has recorded: its requests, and whether it asked for rhyme.
const eventsOf = new WeakMap();
const isPhonemizer = (url) => /\/chunks\/phonemizer-[^/]*\.js$/.test(url);

const text = (page, selector) => page.$eval(selector, (element) => element.textContent);

// Waits for the poem of `seed`, composed fluently or not, to be shown, and returns it.
async function poemOf(page, seed, fluent = true) {
  await page.waitForSelector(`#poem[data-seed="${seed}"][data-fluent="${fluent}"]`);
  return text(page, '#poem');
}

const isFluent = (page) => page.$eval('#fluent', (box) => box.checked);

// The note of -C on the form groups of `file` after "Forms: ", or '' for a file without them.
const formsNote = (file) => run(file, ['-C']).toString().match(/^Forms: (.*)$/m)?.[1] ?? '';

async function showSettings(page, { seed, lines, width }) {
  for (const [name, value] of Object.entries({ seed, lines, width })) {
    await page.$eval(`#${name}`, (input, v) => (input.value = v), String(value));
  }
  await page.focus('#seed');
  await page.keyboard.press('Enter');
}

// Puts the cursor at the end of line `number` of the editor by keyboard.
async function goToLineEnd(page, number) {
  await page.click('pierce/.cm-content');
  await page.keyboard.down('Control');
  await page.keyboard.press('Home');
  await page.keyboard.up('Control');
  for (let i = 1; i < number; ++i) await page.keyboard.press('ArrowDown');
  await page.keyboard.press('End');
}

const activeLine = (page) => page.$eval('pierce/.cm-activeLineGutter', (element) => Number(element.textContent));
const findingsList = (page) => page.$$eval('#findings li', (items) => items.map((item) => item.textContent));

// The finding and note lines of a report of -C: what the page lists.
function reportFindings(report) {
  return report
    .split('\n')
    .filter((line) => line && !/^(Types|Nouns|Verbs|Exclamations|Qualities): \d+$|^Forms: |^\d+ (findings?|notes?)$/.test(line));
}

test('every shipped vocabulary opens fluent and gives the console\'s poems one after another, by button and Enter, fluent and exact', { skip }, async (t) => {
  const open = await playground(t);
  const page = await open();
  await page.setViewport({ width: 1280, height: 800 });
  const menu = await page.$$eval('#vocabulary option', (options) => options.map((option) => option.value));
  assert.deepEqual([...menu].sort(), examples.map((file) => basename(file)).sort());
  assert.equal(menu[0], 'poet.txt');

  const settings = [
    { lines: 6, width: 60 },
    { lines: 3, width: 24 },
    { lines: 9, width: 0 },
  ];
  let withForms = 0;
  for (const [index, name] of menu.entries()) {
    const file = examples.find((path) => basename(path) === name);
    const { lines, width } = settings[index % settings.length];
    const first = 1000 + index;
    await page.select('#vocabulary', name);
    assert.equal(await isFluent(page), true, name);
    await showSettings(page, { seed: first, lines, width });
    // The note of the check on form groups, beside the counts.
    const note = formsNote(file);
    withForms += note !== '';
    await page.waitForFunction((n) => document.querySelector('#forms').textContent === n, {}, note);
    // The seeds -I prints for 40 fluent poems and then 10 exact ones, and each poem as -S<seed> -N1 prints it.
    for (const [fluent, count] of [[true, 40], [false, 10]]) {
      if (fluent !== (await isFluent(page))) await page.click('#fluent');
      const start = Number(await page.$eval('#seed', (input) => input.value));
      const seeds = run(file, [...settingArgs({ seed: start, lines, width, fluent }), `-N${count}`, '-I']).toString().match(/^-S\d+$/gm);
      for (const [i, number] of seeds.entries()) {
        const seed = Number(number.slice(2));
        assert.equal(await poemOf(page, seed, fluent), nativePoem(file, { seed, lines, width, fluent }), `${name} ${number} fluent: ${fluent}`);
        assert.equal(await text(page, '#number'), number);
        assert.equal(await page.$eval('#seed', (input) => input.value), String(seed));
        if (i === seeds.length - 1) break;
        if (i % 2) {
          await page.click('#next');
        } else {
          await page.focus('#poem');
          await page.keyboard.press('Enter');
        }
      }
    }
    await page.click('#fluent'); // ticked again for the next vocabulary
  }
  assert.ok(withForms > 0, 'a shipped vocabulary holds form groups');
  await page.select('#vocabulary', 'poet.txt');
  await showSettings(page, { seed: 27, lines: 6, width: 60 });
  await poemOf(page, 27);
  assert.equal(await page.$eval('#poem', (poem) => poem.scrollWidth <= poem.clientWidth), true, 'the poem is not cut at 1280 pixels');
  await page.screenshot({ path: process.env.VERSIFAX_SCREENSHOT ?? join(scratch(t), 'playground.png') });

  // Readable at 360 pixels: nothing wider than the screen.
  await page.setViewport({ width: 360, height: 740 });
  assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= 360));
});

test('the labelled fluent checkbox, by keyboard, gives the console\'s -F poems and takes them back, and holds from one vocabulary to the next', { skip }, async (t) => {
  const file = examples.find((path) => basename(path) === 'poet.txt');
  // A seed whose fluent poem differs from the exact one.
  const differs = (seed) => nativePoem(file, { seed, lines: 6, width: 60, fluent: true }) !== nativePoem(file, { seed, lines: 6, width: 60 });
  const first = [5, 6, 7, 8, 9].find(differs);
  const open = await playground(t);
  const page = await open(`#vocabulary=poet.txt&seed=${first}&lines=6&width=60&fluent=0`);
  assert.equal(await isFluent(page), false, 'as the link says');
  assert.equal(await poemOf(page, first, false), nativePoem(file, { seed: first, lines: 6, width: 60 }));
  const box = await page.$('aria/Fluent (-F)[role="checkbox"]');
  assert.ok(box, 'the checkbox has its label for its name');
  await box.focus();
  await page.keyboard.press('Space');
  assert.equal(await isFluent(page), true);
  assert.equal(await poemOf(page, first, true), nativePoem(file, { seed: first, lines: 6, width: 60, fluent: true }));
  // The next poems follow the seeds -I prints with -F.
  const seeds = run(file, [`-S${first}`, '-N4', '-I', '-F']).toString().match(/^-S\d+$/gm);
  for (const number of seeds.slice(1)) {
    await page.click('#next');
    const seed = Number(number.slice(2));
    assert.equal(await poemOf(page, seed, true), nativePoem(file, { seed, lines: 6, width: 60, fluent: true }), number);
  }
  assert.match(await text(page, '#link'), / -F$/);
  await page.focus('#fluent');
  await page.keyboard.press('Space');
  const last = Number(seeds.at(-1).slice(2));
  assert.equal(await poemOf(page, last, false), nativePoem(file, { seed: last, lines: 6, width: 60 }));

  // Another vocabulary keeps the box as it is, exact here; one with form groups shows its note, not as a finding.
  await page.select('#vocabulary', 'mountain-winter.txt');
  const mountain = examples.find((path) => basename(path) === 'mountain-winter.txt');
  assert.equal(await isFluent(page), false);
  assert.equal(await poemOf(page, last, false), nativePoem(mountain, { seed: last, lines: 6, width: 60 }));
  await page.waitForFunction((n) => document.querySelector('#forms').textContent === n, {}, formsNote(mountain));
  assert.deepEqual(await findingsList(page), reportFindings(run(mountain, ['-C']).toString()));
  await page.click('#fluent');
  assert.equal(await poemOf(page, last, true), nativePoem(mountain, { seed: last, lines: 6, width: 60, fluent: true }));
  await page.select('#vocabulary', 'sea.txt');
  assert.equal(await isFluent(page), true);
  await page.waitForFunction(() => document.querySelector('#forms').textContent === '');
});

test('the page opens with Fluent ticked, again after a reload, and a link keeps its fluent=0 or fluent=1', { skip }, async (t) => {
  const open = await playground(t);
  const page = await open();
  assert.equal(await isFluent(page), true);
  const seed = Number(await page.$eval('#poem', (poem) => poem.dataset.seed));
  const poet = examples.find((path) => basename(path) === 'poet.txt');
  assert.equal(await poemOf(page, seed, true), nativePoem(poet, { seed, lines: 6, width: 60, fluent: true }));
  await page.click('#fluent');
  await poemOf(page, seed, false);
  await new Promise((resolve) => setTimeout(resolve, 400)); // what is kept is written 300 ms after a change
  assert.equal(await isFluent(await open()), true, 'a new page opens ticked');

  const mountain = examples.find((path) => basename(path) === 'mountain-winter.txt');
  // A link made before the page composed fluently has no flag, and stands for an exact poem.
  const cases = [
    { flag: '&fluent=0', fluent: false },
    { flag: '&fluent=1', fluent: true },
    { flag: '', fluent: false },
  ];
  for (const { flag, fluent } of cases) {
    const linked = await open(`#vocabulary=mountain-winter.txt&seed=9&lines=4&width=33${flag}`);
    assert.equal(await isFluent(linked), fluent, flag);
    assert.equal(await poemOf(linked, 9, fluent), nativePoem(mountain, { seed: 9, lines: 4, width: 33, fluent }), flag);
    assert.match(await linked.$eval('#link', (link) => link.href), new RegExp(`&fluent=${fluent ? 1 : 0}$`));
    assert.equal(await text(linked, '#notice'), '');
  }
});

test('a slip typed shows its finding at its line, and the edit is kept across a reload and a link', { skip }, async (t) => {
  const open = await playground(t);
  const page = await open('#vocabulary=sea.txt&seed=3');
  const sea = readFileSync(examples.find((path) => basename(path) === 'sea.txt'), 'utf8');
  const number = sea.split('\n').findIndex((line) => line.startsWith('the captain(he)/sailor/')) + 1;
  assert.ok(number > 0);
  assert.deepEqual(await findingsList(page), []);

  await goToLineEnd(page, number);
  await page.keyboard.type('sailor/');
  const captain = sea.split('\n')[number - 1];
  const edited = sea.replace(captain, `${captain}sailor/`);
  const expected = reportFindings(run(writeScratchFile(scratch(t), 'sea.txt', edited), ['-C']).toString());
  assert.ok(expected.some((finding) => finding.startsWith(`Line ${number}: `)));
  await page.waitForFunction((n) => document.querySelector('#finding-count').textContent === String(n), {}, expected.length);
  assert.deepEqual(await findingsList(page), expected);
  assert.equal(await activeLine(page), number);
  // A type named twice loses no poem: a note, marked as information.
  assert.ok(await page.$('pierce/.cm-activeLine .cm-lintRange-info'), 'the line is marked');
  assert.ok((await text(page, '#vocabulary')).includes('sea.txt (edited)'));
  assert.equal(await page.$eval('#link', (link) => link.hidden), true);

  await page.waitForFunction(() => localStorage.length > 0);
  await new Promise((resolve) => setTimeout(resolve, 400)); // the edit is kept after 300 ms without typing
  const again = await open(); // the same browser profile: its storage
  assert.deepEqual(await findingsList(again), expected);
  assert.equal(await again.$eval('#vocabulary', (menu) => menu.value), 'sea.txt');

  // A link shows the shipped file instead, and Ctrl-Z brings the edit back.
  const linked = await open('#vocabulary=sea.txt&seed=3');
  await linked.waitForFunction(() => document.querySelector('#finding-count').textContent === '0');
  assert.match(await text(linked, '#notice'), /Ctrl-Z in the editor brings back your edits/);
  assert.equal(await linked.$eval('#link', (link) => link.hidden), false);
  await linked.click('pierce/.cm-content');
  await linked.keyboard.down('Control');
  await linked.keyboard.press('z');
  await linked.keyboard.up('Control');
  await linked.waitForFunction((n) => document.querySelector('#finding-count').textContent === String(n), {}, expected.length);
  assert.deepEqual(await findingsList(linked), expected);
});

test('a vocabulary that does not load shows the loader\'s message, at the line that stops it', { skip }, async (t) => {
  const open = await playground(t);
  const page = await open('#vocabulary=sea.txt');
  const sea = readFileSync(examples.find((path) => basename(path) === 'sea.txt'), 'utf8');
  const folder = scratch(t);
  assert.equal(await page.$eval('#load-failure', (element) => element.hidden), true);

  // A broken end marker stops the whole file: no line to show.
  const marker = sea.split('\n').indexOf('&ENDVERBS') + 1;
  await goToLineEnd(page, marker);
  await page.keyboard.press('Backspace');
  const broken = sea.replace('&ENDVERBS\n', '&ENDVERB\n');
  const message = run(writeScratchFile(folder, 'marker.txt', broken), ['-S1', '-N1']).toString();
  assert.match(message, /^Couldnt find &ENDVERBS\n/);
  await page.waitForFunction(() => !document.querySelector('#load-failure').hidden);
  assert.equal(await text(page, '#load-message'), message);
  assert.equal(await text(page, '#load-line'), '');
  assert.equal(await text(page, '#poem'), '');
  await page.keyboard.type('S');
  await page.waitForFunction(() => document.querySelector('#load-failure').hidden);

  // A noun without its gender marker stops the load at its line.
  const noun = sea.split('\n').findIndex((line) => line.startsWith('the captain(he)/sailor/')) + 1;
  await goToLineEnd(page, noun);
  await page.keyboard.press('Home');
  for (let i = 0; i < 'the captain'.length; ++i) await page.keyboard.press('ArrowRight');
  for (let i = 0; i < '(he)'.length; ++i) await page.keyboard.press('Delete');
  const genderless = sea.replace('the captain(he)/sailor/', 'the captain/sailor/');
  assert.notEqual(genderless, sea);
  const trouble = run(writeScratchFile(folder, 'gender.txt', genderless), ['-S1', '-N1']).toString();
  assert.match(trouble, /^Trouble on line:\n/);
  await page.waitForFunction((m) => document.querySelector('#load-message').textContent === m, {}, trouble);
  assert.equal(await text(page, '#load-line'), ` (line ${noun})`);
  assert.equal(await activeLine(page), noun);
  assert.ok(await page.$('pierce/.cm-activeLine .cm-lintRange-error'), 'the line that stops the load is marked');
});

test('the link brings back the same poem with the same settings and vocabulary', { skip }, async (t) => {
  const open = await playground(t);
  const page = await open();
  await page.select('#vocabulary', 'city-night.txt');
  await showSettings(page, { seed: 4294967295, lines: 4, width: 33 });
  const poem = await poemOf(page, 4294967295);
  const href = await page.$eval('#link', (link) => link.href);
  assert.match(href, /#vocabulary=city-night\.txt&seed=4294967295&lines=4&width=33&fluent=1$/);
  assert.equal(await text(page, '#link'), 'city-night.txt -S4294967295 -L4 -W33 -F');

  const other = await open(href.slice(href.indexOf('#')));
  assert.equal(await poemOf(other, 4294967295), poem);
  assert.equal(await other.$eval('#vocabulary', (menu) => menu.value), 'city-night.txt');
  assert.deepEqual(await other.$$eval('#settings input[inputmode]', (inputs) => inputs.map((input) => input.value)), ['4294967295', '4', '33']);
  assert.equal(await isFluent(other), true);

  // An exact poem: the link records the flag too.
  await other.click('#fluent');
  const exactPoem = await poemOf(other, 4294967295, false);
  const exactHref = await other.$eval('#link', (link) => link.href);
  assert.match(exactHref, /&fluent=0$/);
  assert.equal(await text(other, '#link'), 'city-night.txt -S4294967295 -L4 -W33');
  assert.equal(await poemOf(await open(exactHref.slice(exactHref.indexOf('#'))), 4294967295, false), exactPoem);

  // Numbers are digits in range, the flag 1 or 0 and names are shipped ones, or they are ignored, as the notice says.
  const whole = (max) => `(a whole number from 0 to ${max})`;
  const notices = [
    ['seed=1e3', `The link's seed ${whole(4294967295)} was ignored.`],
    ['lines=0x10&fluent=yes', `The link's lines ${whole(999)} and fluent (1 or 0) were ignored.`],
    [
      'vocabulary=../../etc&seed=-1&lines=1000&width=99999&fluent=true&seed=7',
      `The link's seed ${whole(4294967295)}, lines ${whole(999)}, width ${whole(999)}, fluent (1 or 0) and vocabulary (none is shipped by that name) were ignored.`,
    ],
  ];
  for (const [hash, expected] of notices) {
    const wrong = await open(`#${hash}`);
    assert.equal(await text(wrong, '#notice'), expected, hash);
    // The vocabulary, lines and width are still those kept by the page before.
    assert.equal(await wrong.$eval('#vocabulary', (menu) => menu.value), 'city-night.txt', hash);
    assert.deepEqual(await wrong.$$eval('#lines, #width', (inputs) => inputs.map((input) => input.value)), ['4', '33'], hash);
    assert.match(await wrong.$eval('#seed', (input) => input.value), /^[0-9]+$/, hash);
  }
  const sea = examples.find((path) => basename(path) === 'sea.txt');
  for (const flag of ['', 'yes', '01', 'constructor']) {
    const odd = await open(`#vocabulary=sea.txt&seed=2&fluent=${flag}`);
    assert.equal(await text(odd, '#notice'), "The link's fluent (1 or 0) was ignored.", flag);
    assert.equal(await isFluent(odd), true, flag);
    assert.equal(await poemOf(odd, 2, true), nativePoem(sea, { seed: 2, lines: 4, width: 33, fluent: true }), flag);
  }
});

test('words of HTML and script in a file are shown as text, and nothing runs', { skip }, async (t) => {
  const open = await playground(t);
  const page = await open();
  const hostile = [
    '&EXCLAMATIONS',
    '<b onmouseover=alert(1)>oh</b>',
    '&ENDEXCLAMATIONS',
    '&NOUNS',
    '<img src=x onerror=alert(2)>(it)/thing/',
    '<script src=data:,alert(3)></script>(it)/thing/thing/',
    '&ENDNOUNS',
    '&VERBS',
    '/thing/thing/',
    '*sub <iframe src=javascript:alert(4)> *obj',
    '&ENDVERBS',
    '&QUALITIES',
    '/thing/',
    '<svg onload=alert(5)>(it)/thing/',
    '&ENDQUALITIES',
    '',
  ].join('\n');
  const file = writeScratchFile(scratch(t), '<img src=x onerror=alert(6)>.txt', hostile);
  await (await page.$('#file')).uploadFile(file);
  await page.waitForFunction(() => document.querySelector('#poem').textContent.includes('<'));
  const seed = Number(await page.$eval('#poem', (poem) => poem.dataset.seed));
  assert.equal(await text(page, '#poem'), nativePoem(file, { seed, lines: 6, width: 60, fluent: true }));
  const listed = await findingsList(page);
  assert.deepEqual(listed, reportFindings(run(file, ['-C']).toString()));
  assert.ok(listed.some((finding) => finding.includes('noun "<script src=data:,alert" names a type twice')));
  assert.equal(await text(page, '#file-name'), basename(file));
  assert.ok((await text(page, '#vocabulary')).includes(`Your file: ${basename(file)}`));
  // No element was made of the text: the page has only its own.
  assert.equal(await page.$$eval('img, iframe, svg, script:not([src]), b', (elements) => elements.length), 0);
  assert.equal(await page.$$eval('pierce/img, iframe, script:not([src]), svg', (elements) => elements.length), 0);
});

test('a huge or binary file is refused with a reason, and a large one leaves the page responsive', { skip }, async (t) => {
  const open = await playground(t);
  const page = await open();
  const folder = scratch(t);
  const before = await text(page, '#poem');

  await (await page.$('#file')).uploadFile(writeScratchFile(folder, 'huge.txt', Buffer.alloc(17 << 20, 'a')));
  await page.waitForFunction(() => document.querySelector('#notice').textContent.includes('up to 16 MB'));
  await (await page.$('#file')).uploadFile(writeScratchFile(folder, 'image.png', Buffer.from([0x89, 0x50, 0x4e, 0x47, 0, 0, 0, 13])));
  await page.waitForFunction(() => document.querySelector('#notice').textContent.includes('NUL bytes'));
  await (await page.$('#file')).uploadFile(writeScratchFile(folder, 'utf16.txt', Buffer.from('\ufeff&NOUNS\n', 'utf16le')));
  await page.waitForFunction(() => document.querySelector('#notice').textContent.includes('UTF-16'));
  assert.equal(await text(page, '#notice'), 'utf16.txt is UTF-16, so it was not opened: save it as UTF-8.');
  assert.equal(await text(page, '#poem'), before, 'none replaced the vocabulary');

  // Five megabytes, 150 000 nouns with a slip each: the editor still takes keys.
  const sea = readFileSync(examples.find((path) => basename(path) === 'sea.txt'), 'utf8');
  const nouns = Array.from({ length: 150000 }, (_, i) => `the stone ${i}(it)/sailor/sailor/\n`).join('');
  const large = writeScratchFile(folder, 'large.txt', sea.replace('&NOUNS\n', `&NOUNS\n${nouns}`));
  const count = reportFindings(run(large, ['-C']).toString()).length;
  assert.ok(count > 1000);
  await (await page.$('#file')).uploadFile(large);
  await page.waitForFunction((n) => document.querySelector('#finding-count').textContent === String(n), { timeout: 60000 }, count);
  assert.equal((await findingsList(page)).length, 501, 'the list stops at 500 and says how many more');
  await goToLineEnd(page, 1);
  await page.keyboard.type('!');
  assert.ok((await page.$eval('pierce/.cm-activeLine', (line) => line.textContent)).endsWith('shores.!'));
  assert.match(await text(page, '#notice'), /too large to be kept/);
});

// The text of a poem as the page shows it: each byte that is not UTF-8 as \xE9.
const shownBytes = (text) => text.replace(/[\udc80-\udcff]/gu, (c) => `\\x${(c.charCodeAt(0) - 0xdc00).toString(16).toUpperCase()}`);

// The file the page downloads, once it is whole.
// The bytes of a download once it holds `length` of them: Chromium may show
// the file before it has written it all, on a busy machine.
async function downloaded(folder, name, length) {
  const path = join(folder, name);
  const written = () => existsSync(path) && statSync(path).size >= length;
  for (let wait = 0; wait < 100 && !written(); ++wait) await new Promise((resolve) => setTimeout(resolve, 50));
  return readFileSync(path);
}

test('a file\'s bytes reach the library as they are: Latin-1 and line ends give the console\'s findings and poems, and download unchanged', { skip }, async (t) => {
  const open = await playground(t);
  const page = await open();
  const folder = scratch(t);
  const sea = readFileSync(examples.find((path) => basename(path) === 'sea.txt'), 'latin1');
  const latin1 = latin1Sea();
  const files = [
    { name: 'latin1.txt', bytes: latin1, escaped: [...latin1].filter((byte) => byte >= 0x80).length },
    { name: 'crlf.txt', bytes: Buffer.from(sea.replaceAll('\n', '\r\n'), 'latin1'), escaped: 0 },
    // Carriage returns alone end no line: the library reads one line, and stops at it.
    { name: 'cr.txt', bytes: Buffer.from(sea.replaceAll('\n', '\r'), 'latin1'), escaped: 0 },
  ];
  // The line of a file's first byte that is not UTF-8 (0xF4, in these), from 1.
  const lineOfF4 = (bytes) => bytes.subarray(0, bytes.indexOf(0xf4)).filter((byte) => byte === 0x0a).length + 1;
  for (const [index, { name, bytes, escaped }] of files.entries()) {
    const file = writeScratchFile(folder, name, bytes);
    await (await page.$('#file')).uploadFile(file);
    await page.waitForFunction((n) => document.querySelector('#file-name').textContent === n, {}, name);
    const report = run(file, ['-C']).toString();
    const expected = reportFindings(report);
    await page.waitForFunction((n) => document.querySelector('#finding-count').textContent === String(n), {}, expected.length);
    assert.deepEqual(await findingsList(page), expected, name);
    if (escaped) {
      assert.ok(expected.length > 0, 'the console finds the lines that are not UTF-8');
      assert.equal(
        await text(page, '#notice'),
        `${name} is not all UTF-8: the editor shows each of its ${escaped} bytes that are not UTF-8 as its value, ` +
          `such as \\xF4 on line ${lineOfF4(bytes)}, and keeps them as they are; what you type goes in as UTF-8.`,
      );
      assert.ok((await page.$$eval('pierce/.cm-byte', (bytes) => bytes.map((byte) => byte.textContent))).includes('\\xE9'));
    }
    const printed = run(file, ['-S1', '-N1']);
    if (printed.toString().startsWith('\n\n')) {
      // Fluent poems, and enough of them that Latin-1 bytes come in some.
      const seeds = run(file, ['-S1', '-N12', '-I', '-F']).toString().match(/^-S\d+$/gm);
      let withBytes = 0;
      await showSettings(page, { seed: 1, lines: 6, width: 60 });
      for (const number of seeds) {
        const seed = Number(number.slice(2));
        const poem = nativePoem(file, { seed, lines: 6, width: 60, fluent: true });
        assert.equal(await poemOf(page, seed), shownBytes(poem), `${name} ${number}`);
        const marked = await page.$$eval('#poem .byte', (bytes) => bytes.length);
        assert.equal(marked, (poem.match(/[\udc80-\udcff]/gu) ?? []).length);
        withBytes += marked > 0;
        await page.click('#next');
      }
      assert.equal(withBytes > 0, escaped > 0, name);
    } else {
      assert.equal(index, 2);
      await page.waitForFunction(() => !document.querySelector('#load-failure').hidden);
      assert.equal(await text(page, '#load-message'), printed.toString());
    }
    await page.click('#download');
    assert.deepEqual(await downloaded(open.downloads, name, bytes.length), bytes, name);
  }

  // Typed text goes in as UTF-8 beside the bytes it did not touch.
  const one = Buffer.from(sea.replace('\n&ENDEXCLAMATIONS', '\n\xf4 sea\n&ENDEXCLAMATIONS'), 'latin1');
  await (await page.$('#file')).uploadFile(writeScratchFile(folder, 'typed.txt', one));
  await page.waitForFunction(() => document.querySelector('#file-name').textContent === 'typed.txt');
  assert.equal(
    await text(page, '#notice'),
    `typed.txt is not all UTF-8: the editor shows its one byte that is not UTF-8 as its value, \\xF4 on line ${lineOfF4(one)}, ` +
      'and keeps it as it is; what you type goes in as UTF-8.',
  );
  const line = textOf(one).split('\n').findIndex((text) => text.startsWith('\udcf4')) + 1;
  await goToLineEnd(page, line);
  await page.keyboard.type(' é');
  const edited = Buffer.from(one.toString('latin1').replace('\n\xf4 sea\n', '\n\xf4 sea \xc3\xa9\n'), 'latin1');
  const expected = reportFindings(run(writeScratchFile(folder, 'edited.txt', edited), ['-C']).toString());
  await page.waitForFunction((n) => document.querySelector('#findings').textContent.includes(n), {}, expected.find((f) => f.startsWith(`Line ${line}:`)));
  assert.deepEqual(await findingsList(page), expected);
  await page.click('#download');
  assert.deepEqual(await downloaded(open.downloads, 'typed.txt', edited.length), edited);

  // Kept across a reload, bytes and all.
  await new Promise((resolve) => setTimeout(resolve, 400)); // the edit is kept after 300 ms without typing
  const again = await open();
  assert.equal(await text(again, '#file-name'), 'typed.txt');
  await again.waitForFunction((n) => document.querySelector('#finding-count').textContent === String(n), {}, expected.length);
  assert.deepEqual(await findingsList(again), expected);
  rmSync(join(open.downloads, 'typed.txt'));
  await again.click('#download');
  assert.deepEqual(await downloaded(open.downloads, 'typed.txt', edited.length), edited);
});

test('an error under the settings goes when its field is mended, and the next poem clears them all', { skip }, async (t) => {
  const open = await playground(t);
  const page = await open('#vocabulary=sea.txt&seed=5&lines=4&width=40&fluent=1');
  const sea = examples.find((path) => basename(path) === 'sea.txt');
  await poemOf(page, 5);
  const invalid = () => page.$$eval('#seed, #lines, #width', (inputs) => inputs.map((input) => input.getAttribute('aria-invalid')));
  const retype = async (name, value) => {
    await page.click(`#${name}`, { clickCount: 3 });
    await page.keyboard.type(value);
  };

  await retype('lines', 'x');
  await retype('width', '1000');
  assert.equal(await text(page, '#settings-error'), '', 'no error before Show');
  await page.keyboard.press('Enter');
  assert.equal(await text(page, '#settings-error'), 'lines must be a whole number from 0 to 999; width must be a whole number from 0 to 999');
  assert.deepEqual(await invalid(), ['false', 'true', 'true']);
  // Typing on in a wrong field leaves its error; mending it takes the error away, the other's stays.
  await page.keyboard.type('0');
  assert.match(await text(page, '#settings-error'), /^lines .*; width /);
  await retype('lines', '3');
  assert.equal(await text(page, '#settings-error'), 'width must be a whole number from 0 to 999');
  assert.deepEqual(await invalid(), ['false', 'false', 'true']);
  // A field made wrong again waits for Show to say so.
  await retype('seed', 'abc');
  assert.deepEqual(await invalid(), ['false', 'false', 'true']);
  await retype('seed', '5');
  await retype('width', '30');
  assert.equal(await text(page, '#settings-error'), '');
  assert.deepEqual(await invalid(), ['false', 'false', 'false']);
  assert.equal(await poemOf(page, 5), nativePoem(sea, { seed: 5, lines: 4, width: 40, fluent: true }), 'mending shows nothing new before Show');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.querySelector('#link').textContent.endsWith('-L3 -W30 -F'));
  assert.equal(await poemOf(page, 5), nativePoem(sea, { seed: 5, lines: 3, width: 30, fluent: true }));

  // The next poem writes the settings in use into every field, and their errors go.
  await retype('lines', '-1');
  await page.keyboard.press('Enter');
  assert.deepEqual(await invalid(), ['false', 'true', 'false']);
  await page.click('#next');
  assert.equal(await text(page, '#settings-error'), '');
  assert.deepEqual(await invalid(), ['false', 'false', 'false']);
  assert.equal(await page.$eval('#lines', (input) => input.value), '3');
});

test('the poem stands in a monospace face, its lines broken only where the poem breaks them', { skip }, async (t) => {
  const open = await playground(t);
  const page = await open('#vocabulary=poet.txt&seed=27&lines=6&width=60&fluent=1');
  const poet = examples.find((path) => basename(path) === 'poet.txt');
  const poem = await poemOf(page, 27);
  assert.equal(poem, nativePoem(poet, { seed: 27, lines: 6, width: 60, fluent: true }));
  // Lines of narrow and of wide letters take one width in the poem's face; and as many line boxes as the poem has lines.
  const layout = (viewport) =>
    page.setViewport(viewport).then(() =>
      page.$eval('#poem', (element) => {
        const widthOf = (letters) => {
          const probe = element.appendChild(Object.assign(document.createElement('span'), { textContent: letters }));
          const width = probe.getBoundingClientRect().width;
          probe.remove();
          return width;
        };
        const range = document.createRange();
        range.selectNodeContents(element);
        const tops = new Set([...range.getClientRects()].map((rect) => Math.round(rect.top)));
        return { narrow: widthOf('iiiiiiiiii'), wide: widthOf('MMMMMMMMMM'), lines: tops.size };
      }),
    );
  for (const viewport of [{ width: 1280, height: 800 }, { width: 360, height: 740 }]) {
    const { narrow, wide, lines } = await layout(viewport);
    assert.ok(Math.abs(narrow - wide) < 0.5, `${narrow} and ${wide} at ${viewport.width} pixels`);
    assert.equal(lines, poem.replace(/\n$/, '').split('\n').length, `at ${viewport.width} pixels`);
  }
  assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= 360), 'the page is no wider than a phone');
});

test('the Scheme and Syllables fields: their errors under the settings, gone when mended, and in the link; the page without them fetches no phonemizer', { skip }, async (t) => {
  const open = await playground(t);
  const page = await open('#vocabulary=sea.txt&seed=5&lines=4&width=40&fluent=1');
  const sea = examples.find((path) => basename(path) === 'sea.txt');
  assert.equal(await poemOf(page, 5), nativePoem(sea, { seed: 5, lines: 4, width: 40, fluent: true }));
  assert.deepEqual(await page.$$eval('#scheme, #syllables', (inputs) => inputs.map((input) => input.value)), ['', '']);
  const invalid = () => page.$$eval('#scheme, #syllables', (inputs) => inputs.map((input) => input.getAttribute('aria-invalid')));
  const retype = async (name, value) => {
    await page.click(`#${name}`, { clickCount: 3 });
    if (value === '') await page.keyboard.press('Backspace');
    else await page.keyboard.type(value);
  };
  const schemeRule = 'scheme must be up to 64 letters a to z, and - for a free line, as aabb';
  const syllablesRule = 'syllables must be a count or a range from 1 to 999, as 8 or 8-10';
  for (const [scheme, syllables] of [['ab1', '10-8'], ['AABB', '0'], ['a b', '8-'], ['a'.repeat(65), '1000']]) {
    await retype('scheme', scheme);
    await retype('syllables', syllables);
    await page.keyboard.press('Enter');
    assert.equal(await text(page, '#settings-error'), `${schemeRule}; ${syllablesRule}`, `${scheme} ${syllables}`);
    assert.deepEqual(await invalid(), ['true', 'true']);
  }
  await retype('scheme', '');
  assert.equal(await text(page, '#settings-error'), syllablesRule);
  assert.deepEqual(await invalid(), ['false', 'true']);
  await retype('syllables', '');
  assert.equal(await text(page, '#settings-error'), '');
  await page.keyboard.press('Enter');
  await page.click('#next');
  await page.waitForFunction(() => document.querySelector('#poem').dataset.seed !== '5');
  assert.doesNotMatch(await text(page, '#link'), / -[RM]/);
  assert.deepEqual(eventsOf.get(page).requests.filter(isPhonemizer), [], 'poems without rhyme fetch no phonemizer');

  // A link's scheme and syllables are those the fields take, or they are ignored, as the notice says.
  const wrong = await open('#vocabulary=sea.txt&seed=2&fluent=1&scheme=AB&syllables=9-1');
  assert.equal(
    await text(wrong, '#notice'),
    "The link's scheme (up to 64 letters a to z, and - for a free line, as aabb) and syllables (a count or a range from 1 to 999, as 8 or 8-10) were ignored.",
  );
  assert.equal(await poemOf(wrong, 2), nativePoem(sea, { seed: 2, lines: 4, width: 40, fluent: true }));
});

test('a scheme and syllables compose in the page as the package composes them heard through phonemizer, which only then is fetched', { skip }, async (t) => {
  const open = await playground(t);
  const page = await open('#vocabulary=circus.txt&seed=7&lines=4&width=0&fluent=1');
  const circus = examples.find((path) => basename(path) === 'circus.txt');
  assert.equal(await poemOf(page, 7), nativePoem(circus, { seed: 7, lines: 4, width: 0, fluent: true }));
  const events = eventsOf.get(page);
  events.rhymes = true;
  assert.deepEqual(events.requests.filter(isPhonemizer), []);

  const { loadPoet } = await import('../lib/index.js');
  const poet = await loadPoet(readFileSync(circus));
  await poet.hear();
  const retype = async (name, value) => {
    await page.click(`#${name}`, { clickCount: 3 });
    await page.keyboard.type(value);
  };
  await retype('scheme', 'aabb');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.querySelector('#link').textContent.endsWith(' -Raabb'), { timeout: 60000 });
  assert.equal(await text(page, '#poem'), poet.compose({ seed: 7, lines: 4, width: 0, scheme: 'aabb' }).poem);
  assert.equal(events.requests.filter(isPhonemizer).length, 1, 'phonemizer is fetched once the scheme is asked');
  assert.equal(await page.$eval('#hearing', (status) => status.hidden), true, 'the hearing status goes with the poem');
  const href = await page.$eval('#link', (link) => link.href);
  assert.match(href, /&fluent=1&scheme=aabb$/);
  assert.equal(await text(page, '#link'), 'circus.txt -S7 -L4 -W0 -F -Raabb');

  // Syllables beside it, then the next poem, heard already.
  await retype('syllables', '8-12');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.querySelector('#link').textContent.endsWith(' -Raabb -M8-12'));
  assert.equal(await text(page, '#poem'), poet.compose({ seed: 7, lines: 4, width: 0, scheme: 'aabb', syllables: [8, 12] }).poem);
  const { nextSeed } = poet.compose({ seed: 7, lines: 4, width: 0, scheme: 'aabb', syllables: [8, 12] });
  await page.click('#next');
  assert.equal(await poemOf(page, nextSeed), poet.compose({ seed: nextSeed, lines: 4, width: 0, scheme: 'aabb', syllables: [8, 12] }).poem);

  // The link brings the scheme back, in a page of its own.
  const linked = await open(href.slice(href.indexOf('#')));
  eventsOf.get(linked).rhymes = true;
  assert.equal(await linked.$eval('#scheme', (input) => input.value), 'aabb');
  assert.equal(await poemOf(linked, 7), poet.compose({ seed: 7, lines: 4, width: 0, scheme: 'aabb' }).poem);
  poet.free();
});
