// Bytes as text and back, losing none: a poet file's in the page's editor, a
// poem's from the package. UTF-8 reads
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
const encoder = new TextEncoder();

/** The byte a character of the text stands for, or null for a character of its own. */
export function escapedByte(code) {
  return code >= ESCAPE_BASE + 0x80 && code <= ESCAPE_BASE + 0xff ? code - ESCAPE_BASE : null;
}

// Whether the byte at `at` is a continuation byte from `low` to `high`.
function continues(bytes, at, low = 0x80, high = 0xbf) {
  return at < bytes.length && bytes[at] >= low && bytes[at] <= high;
}

// The length of the well-formed UTF-8 sequence of two bytes or more at `i`,
// or 0 where there is none (Unicode's table of well-formed byte sequences).
function sequenceAt(bytes, i) {
  const lead = bytes[i];
  if (lead >= 0xc2 && lead <= 0xdf) return continues(bytes, i + 1) ? 2 : 0;
  if (lead >= 0xe0 && lead <= 0xef) {
    const low = lead === 0xe0 ? 0xa0 : 0x80;
    const high = lead === 0xed ? 0x9f : 0xbf;
    return continues(bytes, i + 1, low, high) && continues(bytes, i + 2) ? 3 : 0;
  }
  if (lead >= 0xf0 && lead <= 0xf4) {
    const low = lead === 0xf0 ? 0x90 : 0x80;
    const high = lead === 0xf4 ? 0x8f : 0xbf;
    return continues(bytes, i + 1, low, high) && continues(bytes, i + 2) && continues(bytes, i + 3) ? 4 : 0;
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
    // Some bytes are not UTF-8: decode them one sequence at a time.
  }
  // UTF-16 units, at most one for each byte: a sequence of n bytes gives one
  // unit, or two for four bytes.
  const units = new Uint16Array(bytes.length);
  let count = 0;
  let escaped = 0;
  for (let i = 0; i < bytes.length; ) {
    const lead = bytes[i];
    if (lead < 0x80) {
      units[count++] = lead;
      ++i;
      continue;
    }
    const length = sequenceAt(bytes, i);
    if (length === 0) {
      units[count++] = ESCAPE_BASE + lead;
      ++escaped;
      ++i;
      continue;
    }
    let code = lead & (0xff >> (length + 1));
    for (let k = 1; k < length; ++k) code = (code << 6) | (bytes[i + k] & 0x3f);
    if (code >= 0x10000) {
      units[count++] = 0xd800 + ((code - 0x10000) >> 10);
      units[count++] = 0xdc00 + ((code - 0x10000) & 0x3ff);
    } else {
      units[count++] = code;
    }
    i += length;
  }
  // fromCharCode keeps lone surrogates, which a UTF-16 decoder would replace.
  const chunks = [];
  for (let at = 0; at < count; at += 0x2000) chunks.push(String.fromCharCode.apply(null, units.subarray(at, Math.min(at + 0x2000, count))));
  return { text: chunks.join(''), escaped };
}

/** The bytes of a text made by textOfBytes, edited or not: UTF-8, and each escaped byte as itself. */
export function bytesOfText(text) {
  if (text.search(ESCAPED) < 0) return encoder.encode(text);
  const bytes = new Uint8Array(text.length * 3); // UTF-8 takes at most 3 bytes for each UTF-16 unit
  let written = 0;
  for (let i = 0; i < text.length; ++i) {
    let code = text.charCodeAt(i);
    const next = text.charCodeAt(i + 1); // NaN past the end
    if (code < 0x80) {
      bytes[written++] = code;
      continue;
    }
    if (code >= 0xd800 && code <= 0xdbff && next >= 0xdc00 && next <= 0xdfff) {
      code = 0x10000 + ((code - 0xd800) << 10) + (next - 0xdc00);
      ++i;
    } else if (escapedByte(code) !== null) {
      bytes[written++] = escapedByte(code);
      continue;
    } else if (code >= 0xd800 && code <= 0xdfff) {
      code = 0xfffd; // another lone surrogate, as TextEncoder writes it
    }
    if (code < 0x800) {
      bytes[written++] = 0xc0 | (code >> 6);
    } else if (code < 0x10000) {
      bytes[written++] = 0xe0 | (code >> 12);
      bytes[written++] = 0x80 | ((code >> 6) & 0x3f);
    } else {
      bytes[written++] = 0xf0 | (code >> 18);
      bytes[written++] = 0x80 | ((code >> 12) & 0x3f);
      bytes[written++] = 0x80 | ((code >> 6) & 0x3f);
    }
    bytes[written++] = 0x80 | (code & 0x3f);
  }
  return bytes.slice(0, written);
}
