// The page's reading of a file's bytes as the editor's text, and back: no byte
// lost or changed, UTF-8 read as UTF-8, and only the bytes that are not UTF-8
// escaped.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { bytesOfText, escapedByte, textOfBytes } from '../lib/bytes.js';

const utf8 = new TextDecoder('utf-8', { fatal: true, ignoreBOM: true });
const escapedIn = (text) => [...text].map((c) => escapedByte(c.charCodeAt(0))).filter((byte) => byte !== null);

test('bytes that are not UTF-8 read as one escape each, and write back as themselves', () => {
  const cases = [
    { name: 'Latin-1', bytes: [0x63, 0x61, 0x66, 0xe9, 0x0a], text: 'caf\udce9\n', escaped: [0xe9] },
    { name: 'UTF-8 beside Latin-1', bytes: [0xc3, 0xa9, 0xe9], text: '\u00e9\udce9', escaped: [0xe9] },
    { name: 'a sequence cut short', bytes: [0xe2, 0x82, 0x41], text: '\udce2\udc82A', escaped: [0xe2, 0x82] },
    { name: 'an overlong slash', bytes: [0xc0, 0xaf], text: '\udcc0\udcaf', escaped: [0xc0, 0xaf] },
    { name: 'a surrogate written as UTF-8', bytes: [0xed, 0xa0, 0x80], text: '\udced\udca0\udc80', escaped: [0xed, 0xa0, 0x80] },
    { name: 'past U+10FFFF', bytes: [0xf4, 0x90, 0x80, 0x80], text: '\udcf4\udc90\udc80\udc80', escaped: [0xf4, 0x90, 0x80, 0x80] },
    { name: 'a byte-order mark kept', bytes: [0xef, 0xbb, 0xbf, 0x26, 0xff], text: '\ufeff&\udcff', escaped: [0xff] },
    { name: 'four bytes, then a stray one', bytes: [0xf0, 0x90, 0x80, 0x80, 0x80], text: '\u{10000}\udc80', escaped: [0x80] },
    { name: 'carriage returns and NUL kept', bytes: [0x61, 0x0d, 0x0a, 0x0d, 0x00], text: 'a\r\n\r\0', escaped: [] },
  ];
  for (const { name, bytes, text, escaped } of cases) {
    const read = textOfBytes(Uint8Array.from(bytes));
    assert.equal(read.text, text, name);
    assert.equal(read.escaped, escaped.length, name);
    assert.deepEqual(escapedIn(read.text), escaped, name);
    assert.deepEqual([...bytesOfText(read.text)], bytes, name);
  }
});

test('random bytes come back byte for byte, the characters between escapes are those of their bytes, and UTF-8 reads as the UTF-8 decoder reads it', () => {
  let state = 12345;
  const next = () => (state = (state * 48271) % 2147483647);
  // Bytes drawn mostly from the lead and continuation bytes of UTF-8, so that
  // well-formed and broken sequences both come often.
  const alphabet = [0x41, 0x0a, 0x80, 0x8f, 0x90, 0x9f, 0xa0, 0xbf, 0xc2, 0xdf, 0xe0, 0xe1, 0xed, 0xef, 0xf0, 0xf1, 0xf4, 0xf5, 0xc0, 0xff];
  for (let round = 0; round < 3000; ++round) {
    const bytes = Uint8Array.from({ length: next() % 24 }, () => (next() % 4 ? alphabet[next() % alphabet.length] : next() % 256));
    const { text, escaped } = textOfBytes(bytes);
    assert.deepEqual(bytesOfText(text), bytes, `${[...bytes]}`);
    // The same bytes written by the platform's encoder between the escapes.
    const pieces = text.split(/[\udc80-\udcff]/u).map((piece) => [...new TextEncoder().encode(piece)]);
    const bytesBetween = escapedIn(text).flatMap((byte, i) => [...pieces[i], byte]).concat(pieces.at(-1));
    assert.deepEqual(bytesBetween, [...bytes], `${[...bytes]}`);
    let valid = true;
    try {
      assert.equal(text, utf8.decode(bytes));
    } catch (error) {
      if (error instanceof assert.AssertionError) throw error;
      valid = false;
    }
    assert.equal(escaped === 0, valid, `${[...bytes]}`);
    assert.equal(escapedIn(text).length, escaped);
  }
});

test('text typed beside the escapes writes as UTF-8, and a character whose pair half looks like an escape stays itself', () => {
  const { text } = textOfBytes(Uint8Array.from([0x63, 0x61, 0x66, 0xe9]));
  assert.deepEqual([...bytesOfText(`${text} \u00e9 \u20ac`)], [0x63, 0x61, 0x66, 0xe9, 0x20, 0xc3, 0xa9, 0x20, 0xe2, 0x82, 0xac]);
  // U+10080 is the pair D800 DC80: its second half is no escape.
  assert.deepEqual(bytesOfText('\u{10080}\udc80'), Uint8Array.from([0xf0, 0x90, 0x82, 0x80, 0x80]));
  assert.deepEqual(bytesOfText('plain'), new TextEncoder().encode('plain'));
  // Other lone surrogates, which no file gives, write as U+FFFD, as the platform's encoder writes them.
  assert.deepEqual([...bytesOfText('\ud800x\udce9\udc00')], [0xef, 0xbf, 0xbd, 0x78, 0xe9, 0xef, 0xbf, 0xbd]);
});
