// The library, off the page's thread: a huge file takes its time here while
// the editor stays responsive. A request with `bytes` (the poet file's)
// checks and reloads the vocabulary; every request composes the poem of its
// settings, fluent or not. A rhyme scheme or a syllable count needs the
// vocabulary heard first, which fetches espeak-ng (phonemizer) on the first
// such poem only; the page is told while that takes its time.
import { check, loadPoet } from '../lib/index.js';

let poet = null; // the vocabulary of the last bytes, or null when they do not load
let heard = false; // whether that vocabulary has been heard

self.onmessage = async ({ data: { bytes, seed, lines, width, fluent, scheme, syllables } }) => {
  const reply = {};
  try {
    if (bytes !== undefined) {
      const { counts, forms, findings } = await check(bytes);
      Object.assign(reply, { counts, forms, findings, loadError: null });
      poet?.free();
      poet = null;
      heard = false;
      try {
        poet = await loadPoet(bytes);
      } catch (error) {
        reply.loadError = error.message;
      }
    }
    if (poet && !heard && (scheme !== '' || syllables !== null)) {
      self.postMessage({ hearing: true });
      await poet.hear();
      heard = true;
    }
    if (poet) {
      const poem = poet.compose({ seed, lines, width, fluent, scheme, syllables });
      Object.assign(reply, { seed, lines, width, fluent, scheme, syllables, ...poem });
    }
  } catch (error) {
    reply.failure = error.message;
  }
  self.postMessage(reply);
};
