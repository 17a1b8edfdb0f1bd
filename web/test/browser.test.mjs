// The page in headless Chromium: the console's poems for every shipped
// vocabulary, exact and fluent, findings at their lines while typing, the
// loader's message, the link, hostile text shown as text, and files that are
// huge or binary.
// VERSIFAX_SCREENSHOT=path saves the picture of the page there.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { basename, join } from 'node:path';
import { test } from 'node:test';
import { examples, launchBrowser, missing, nativePoem, run, scratch, serveDist, settingArgs, writeScratchFile } from './helpers.mjs';

const skip = missing({ page: true, native: true, browser: true }) ?? false;

// The page served, a browser and the pages opened in it. Each page records
// what must never happen on it: dialogs, script errors, refusals of its
// policy, and requests after it has loaded; the end of the test checks them
// all, then closes the browser and the server. Hooks run in the order they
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
        assert.deepEqual(events.requests.slice(events.loaded), [], 'no request after the page has loaded');
      }
    } finally {
      await browser?.close();
      await server?.close();
    }
  });
  server = await serveDist();
  browser = await launchBrowser(scratch(t, 'versifax-chromium-'));
  return async function open(hash = '') {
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
    pages.push({ page, events });
    return page;
  };
}

const text = (page, selector) => page.$eval(selector, (element) => element.textContent);

// Waits for the poem of `seed`, composed fluently or not, to be shown, and returns it.
async function poemOf(page, seed, fluent = false) {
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

test('every shipped vocabulary gives the console\'s poems one after another, by button and Enter, fluent if it has form groups', { skip }, async (t) => {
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
    await showSettings(page, { seed: first, lines, width });
    // Fluent, as -F, where the check notes form groups, which the page shows beside the counts.
    const note = formsNote(file);
    const fluent = note !== '';
    withForms += fluent;
    assert.equal(await isFluent(page), fluent, name);
    await page.waitForFunction((n) => document.querySelector('#forms').textContent === n, {}, note);
    // The seeds -I prints for 50 poems, and each poem as -S<seed> -N1 prints it.
    const seeds = run(file, [...settingArgs({ seed: first, lines, width, fluent }), '-N50', '-I']).toString().match(/^-S\d+$/gm);
    for (const [i, number] of seeds.entries()) {
      const seed = Number(number.slice(2));
      assert.equal(await poemOf(page, seed, fluent), nativePoem(file, { seed, lines, width, fluent }), `${name} ${number}`);
      assert.equal(await text(page, '#number'), number);
      assert.equal(await page.$eval('#seed', (input) => input.value), String(seed));
      if (i % 2) {
        await page.click('#next');
      } else {
        await page.focus('#poem');
        await page.keyboard.press('Enter');
      }
    }
  }
  assert.ok(withForms > 0, 'a shipped vocabulary holds form groups');
  await page.select('#vocabulary', 'poet.txt');
  await showSettings(page, { seed: 27, lines: 6, width: 60 });
  await poemOf(page, 27);
  await page.screenshot({ path: process.env.VERSIFAX_SCREENSHOT ?? join(scratch(t), 'playground.png') });

  // Readable at 360 pixels: nothing wider than the screen.
  await page.setViewport({ width: 360, height: 740 });
  assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= 360));
});

test('the labelled fluent checkbox, by keyboard, gives the console\'s -F poems and takes them back', { skip }, async (t) => {
  const file = examples.find((path) => basename(path) === 'poet.txt');
  // A seed whose fluent poem differs from the exact one.
  const differs = (seed) => nativePoem(file, { seed, lines: 6, width: 60, fluent: true }) !== nativePoem(file, { seed, lines: 6, width: 60 });
  const first = [5, 6, 7, 8, 9].find(differs);
  const open = await playground(t);
  const page = await open(`#vocabulary=poet.txt&seed=${first}&lines=6&width=60`);
  assert.equal(await isFluent(page), false, 'poet.txt holds no form groups, and opens as the console composes');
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

  // A shipped vocabulary with form groups opens fluent, and shows its note, not as a finding.
  await page.select('#vocabulary', 'mountain-winter.txt');
  const mountain = examples.find((path) => basename(path) === 'mountain-winter.txt');
  assert.equal(await isFluent(page), true);
  assert.equal(await poemOf(page, last, true), nativePoem(mountain, { seed: last, lines: 6, width: 60, fluent: true }));
  await page.waitForFunction((n) => document.querySelector('#forms').textContent === n, {}, formsNote(mountain));
  assert.deepEqual(await findingsList(page), reportFindings(run(mountain, ['-C']).toString()));
  await page.select('#vocabulary', 'sea.txt');
  assert.equal(await isFluent(page), false);
  await page.waitForFunction(() => document.querySelector('#forms').textContent === '');
});

test('a slip typed shows its finding at its line, and the edit is kept across a reload and a link', { skip }, async (t) => {
  const open = await playground(t);
  const page = await open('#vocabulary=sea.txt&seed=3');
  const sea = readFileSync(examples.find((path) => basename(path) === 'sea.txt'), 'utf8');
  const number = sea.split('\n').indexOf('the captain(he)/sailor/') + 1;
  assert.ok(number > 0);
  assert.deepEqual(await findingsList(page), []);

  await goToLineEnd(page, number);
  await page.keyboard.type('sailor/');
  const edited = sea.replace('the captain(he)/sailor/', 'the captain(he)/sailor/sailor/');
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
  const noun = sea.split('\n').indexOf('the captain(he)/sailor/') + 1;
  await goToLineEnd(page, noun);
  await page.keyboard.press('Home');
  for (let i = 0; i < 'the captain'.length; ++i) await page.keyboard.press('ArrowRight');
  for (let i = 0; i < '(he)'.length; ++i) await page.keyboard.press('Delete');
  const genderless = sea.replace('the captain(he)/sailor/', 'the captain/sailor/');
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
  assert.match(href, /#vocabulary=city-night\.txt&seed=4294967295&lines=4&width=33&fluent=0$/);

  const other = await open(href.slice(href.indexOf('#')));
  assert.equal(await poemOf(other, 4294967295), poem);
  assert.equal(await other.$eval('#vocabulary', (menu) => menu.value), 'city-night.txt');
  assert.deepEqual(await other.$$eval('#settings input[inputmode]', (inputs) => inputs.map((input) => input.value)), ['4294967295', '4', '33']);
  assert.equal(await isFluent(other), false);

  // Numbers are digits in range, the flag 1 or 0 and names are shipped ones, or they are ignored.
  const wrong = await open('#vocabulary=../../etc&seed=1e3&lines=0x10&width=99999&fluent=true&seed=7');
  assert.match(await text(wrong, '#notice'), /seed .* and lines .* and width .* and fluent \(1 or 0\) and vocabulary .* was ignored/);
  // The vocabulary, lines, width and flag are still those kept by the page before.
  assert.equal(await wrong.$eval('#vocabulary', (menu) => menu.value), 'city-night.txt');
  assert.deepEqual(await wrong.$$eval('#lines, #width', (inputs) => inputs.map((input) => input.value)), ['4', '33']);
  assert.match(await wrong.$eval('#seed', (input) => input.value), /^[0-9]+$/);
  assert.equal(await isFluent(wrong), false);
  const sea = examples.find((path) => basename(path) === 'sea.txt');
  for (const flag of ['', 'yes', '01', 'constructor']) {
    const odd = await open(`#vocabulary=sea.txt&seed=2&fluent=${flag}`);
    assert.match(await text(odd, '#notice'), /fluent \(1 or 0\) was ignored/, flag);
    assert.equal(await poemOf(odd, 2, false), nativePoem(sea, { seed: 2, lines: 4, width: 33 }), flag);
  }

  // A fluent poem: the link records the flag, and brings the poem back even where the vocabulary opens otherwise.
  const seaPage = await open('#vocabulary=sea.txt&seed=4294967295');
  await seaPage.focus('#fluent');
  await seaPage.keyboard.press('Space');
  const fluentPoem = await poemOf(seaPage, 4294967295, true);
  assert.equal(fluentPoem, nativePoem(sea, { seed: 4294967295, lines: 4, width: 33, fluent: true }));
  const fluentHref = await seaPage.$eval('#link', (link) => link.href);
  assert.match(fluentHref, /#vocabulary=sea\.txt&seed=4294967295&lines=4&width=33&fluent=1$/);
  assert.equal(await text(seaPage, '#link'), 'sea.txt -S4294967295 -L4 -W33 -F');
  const again = await open(fluentHref.slice(fluentHref.indexOf('#')));
  assert.equal(await poemOf(again, 4294967295, true), fluentPoem);
  assert.equal(await isFluent(again), true);
  // Without the flag a link opens its vocabulary as the menu does; with fluent=0 as written.
  const mountain = examples.find((path) => basename(path) === 'mountain-winter.txt');
  const bare = await open('#vocabulary=mountain-winter.txt&seed=9&lines=4&width=33');
  assert.equal(await poemOf(bare, 9, true), nativePoem(mountain, { seed: 9, lines: 4, width: 33, fluent: true }));
  const exact = await open('#vocabulary=mountain-winter.txt&seed=9&lines=4&width=33&fluent=0');
  assert.equal(await poemOf(exact, 9, false), nativePoem(mountain, { seed: 9, lines: 4, width: 33 }));
  assert.equal(await isFluent(exact), false);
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
  assert.equal(await text(page, '#poem'), nativePoem(file, { seed, lines: 6, width: 60 }));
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
  assert.equal(await text(page, '#poem'), before, 'neither replaced the vocabulary');

  // Latin-1 bytes are read as Latin-1.
  await (await page.$('#file')).uploadFile(writeScratchFile(folder, 'latin1.txt', Buffer.from('caf\xe9(it)/x/\n', 'latin1')));
  await page.waitForFunction(() => document.querySelector('#notice').textContent.includes('Latin-1'));
  assert.ok((await page.$eval('pierce/.cm-content', (content) => content.textContent)).includes('café(it)/x/'));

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
