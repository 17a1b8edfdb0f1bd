// A poet file's bytes as the editor's text and back, losing none. UTF-8 reads
// as its characters; each byte that is not part of well-formed UTF-8 (as in a
// Latin-1 file) reads as a lone surrogate, U+DC80 to U+DCFF for the bytes 0x80
// to 0xFF, which no UTF-8 text can hold and which writes back as that byte.
// The same escape Python's "surrogateescape" uses.

const ESCAPE_BASE = 0xdc00;

/**
 * The escaped bytes of a text: lone surrogates U+DC80 to U+DCFF only (with
 * the u flag the second half of a surrogate pair, a character of its own,
 * never matches).
 */
export const ESCAPED = /[\udc80-\udcff]/gu;

const strict = new TextDecoder('utf-8', { fatal: true, ignoreBOM: true });
const lenient = new TextDecoder('utf-8', { ignoreBOM: true }); // for runs already known to be well formed
const encoder = new TextEncoder();

/** The byte a character of the text stands for, or null for a character of its own. */
export function escapedByte(code) {
  return code >= ESCAPE_BASE + 0x80 && code <= ESCAPE_BASE + 0xff ? code - ESCAPE_BASE : null;
}

// The length of the well-formed UTF-8 sequence at `i`, or 0 where there is
// none (Unicode's table of well-formed byte sequences).
function sequenceAt(bytes, i) {
  const lead = bytes[i];
  if (lead < 0x80) return 1;
  const tail = (at, low = 0x80, high = 0xbf) => at < bytes.length && bytes[at] >= low && bytes[at] <= high;
  if (lead >= 0xc2 && lead <= 0xdf) return tail(i + 1) ? 2 : 0;
  if (lead >= 0xe0 && lead <= 0xef) {
    const [low, high] = lead === 0xe0 ? [0xa0, 0xbf] : lead === 0xed ? [0x80, 0x9f] : [0x80, 0xbf];
    return tail(i + 1, low, high) && tail(i + 2) ? 3 : 0;
  }
  if (lead >= 0xf0 && lead <= 0xf4) {
    const [low, high] = lead === 0xf0 ? [0x90, 0xbf] : lead === 0xf4 ? [0x80, 0x8f] : [0x80, 0xbf];
    return tail(i + 1, low, high) && tail(i + 2) && tail(i + 3) ? 4 : 0;
  }
  return 0;
}

/**
 * The text of `bytes` (a Uint8Array), and how many of its bytes are not UTF-8
 * and were escaped.
 */
export function textOfBytes(bytes) {
  try {
    return { text: strict.decode(bytes), escaped: 0 };
  } catch {
    // Some bytes are not UTF-8: decode run by run.
  }
  const parts = [];
  let escaped = 0;
  let start = 0; // of the well-formed run being read
  for (let i = 0; i < bytes.length; ) {
    const length = sequenceAt(bytes, i);
    if (length > 0) {
      i += length;
      continue;
    }
    parts.push(lenient.decode(bytes.subarray(start, i)), String.fromCharCode(ESCAPE_BASE + bytes[i]));
    ++escaped;
    start = ++i;
  }
  parts.push(lenient.decode(bytes.subarray(start)));
  return { text: parts.join(''), escaped };
}

/** The bytes of a text made by textOfBytes, edited or not: UTF-8, and each escaped byte as itself. */
export function bytesOfText(text) {
  if (text.search(ESCAPED) < 0) return encoder.encode(text);
  const bytes = new Uint8Array(text.length * 3); // UTF-8 takes at most 3 bytes for each UTF-16 unit
  let written = 0;
  let start = 0; // of the text not yet written
  for (const match of text.matchAll(ESCAPED)) {
    written += encoder.encodeInto(text.slice(start, match.index), bytes.subarray(written)).written;
    bytes[written++] = escapedByte(text.charCodeAt(match.index));
    start = match.index + 1;
  }
  written += encoder.encodeInto(text.slice(start), bytes.subarray(written)).written;
  return bytes.slice(0, written);
}
