// The library, off the page's thread: a huge file takes its time here while
// the editor stays responsive. A request with `text` checks and reloads the
// vocabulary; every request composes the poem of its settings.
import { check, loadPoet } from '../lib/index.js';

const encoder = new TextEncoder();
let poet = null; // the vocabulary of the last text, or null when it does not load

self.onmessage = async ({ data: { text, seed, lines, width } }) => {
  const reply = {};
  try {
    if (text !== undefined) {
      const bytes = encoder.encode(text);
      const { counts, findings } = await check(bytes);
      Object.assign(reply, { counts, findings, loadError: null });
      poet?.free();
      poet = null;
      try {
        poet = await loadPoet(bytes);
      } catch (error) {
        reply.loadError = error.message;
      }
    }
    if (poet) Object.assign(reply, { seed, lines, width, ...poet.compose({ seed, lines, width }) });
  } catch (error) {
    reply.failure = error.message;
  }
  self.postMessage(reply);
};
