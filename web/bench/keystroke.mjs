// From a keystroke to updated findings and poem on examples/poet.txt in
// headless Chromium: the median of 20 edits, each timed in the page from its
// keydown to the first frame after the worker's reply was shown.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchBrowser, serveDist } from '../test/helpers.mjs';

const profile = mkdtempSync(join(tmpdir(), 'versifax-bench-'));
const server = await serveDist();
const browser = await launchBrowser(profile);
try {
  const page = await browser.newPage();
  await page.goto(`${server.url}#vocabulary=poet.txt&seed=1`);
  await page.waitForSelector('#poem[data-seed]');
  // The reply writes the findings, then the poem: a change of the poem's
  // text node marks the end of an update.
  await page.evaluate(() => {
    window.timings = [];
    let start = null;
    document.addEventListener('keydown', () => (start = performance.now()), true);
    new MutationObserver(() => {
      if (start === null) return;
      const began = start;
      start = null;
      requestAnimationFrame(() => window.timings.push(performance.now() - began));
    }).observe(document.querySelector('#poem'), { childList: true });
  });
  await page.click('pierce/.cm-content');
  for (let edit = 0; edit < 20; ++edit) {
    await page.keyboard.press(edit % 2 ? 'Backspace' : 'x');
    await page.waitForFunction((n) => window.timings.length === n, {}, edit + 1);
  }
  const timings = (await page.evaluate(() => window.timings)).sort((a, b) => a - b);
  console.log(`keystroke to findings and poem in Chromium: median ${((timings[9] + timings[10]) / 2).toFixed(1)} ms (${timings[0].toFixed(1)} to ${timings[19].toFixed(1)} ms)`);
} finally {
  await browser.close();
  await server.close();
  rmSync(profile, { recursive: true, force: true });
}
