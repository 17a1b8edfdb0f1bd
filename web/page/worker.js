// The library, off the page's thread: a huge file takes its time here while
// the editor stays responsive. A request with `bytes` (the poet file's)
// checks and reloads the vocabulary; every request composes the poem of its
// settings, fluent or not.
import { check, loadPoet } from '../lib/index.js';

let poet = null; // the vocabulary of the last bytes, or null when they do not load

self.onmessage = async ({ data: { bytes, seed, lines, width, fluent } }) => {
  const reply = {};
  try {
    if (bytes !== undefined) {
      const { counts, forms, findings } = await check(bytes);
      Object.assign(reply, { counts, forms, findings, loadError: null });
      poet?.free();
      poet = null;
      try {
        poet = await loadPoet(bytes);
      } catch (error) {
        reply.loadError = error.message;
      }
    }
    if (poet) Object.assign(reply, { seed, lines, width, fluent, ...poet.compose({ seed, lines, width, fluent }) });
  } catch (error) {
    reply.failure = error.message;
  }
  self.postMessage(reply);
};
