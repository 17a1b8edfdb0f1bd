// The package when the library's memory runs out: the call that could not
// have its memory fails with the library's message, and the same poet then
// composes the console's poems again once memory is there. The module's
// memory is kept from growing by a stand-in for WebAssembly.Memory's grow,
// which the module calls for more; this file runs in a process of its own.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import { missing, nativePoem, root } from './helpers.mjs';

const skip = missing({ wasm: true, native: true }) ?? false;
const { loadPoet } = skip ? {} : await import('../lib/index.js');

const grow = WebAssembly.Memory.prototype.grow;
function keepMemoryFromGrowing(kept) {
  WebAssembly.Memory.prototype.grow = kept
    ? () => {
        throw new RangeError('kept from growing by the test');
      }
    : grow;
}

// Loads copies of `text` until the library has no memory left for one, and
// returns those that loaded.
async function fillMemory(text) {
  const poets = [];
  for (;;) {
    try {
      poets.push(await loadPoet(text));
    } catch {
      return poets;
    }
  }
}

test('a fluent compose that cannot have its memory fails, and the poet then composes as the console does', { skip }, async (t) => {
  t.after(() => keepMemoryFromGrowing(false));
  const file = join(root, 'examples/poet.txt');
  const text = readFileSync(file);
  const poet = await loadPoet(text);
  const settings = { seed: 5, lines: 6, width: 60 };
  assert.equal(poet.compose(settings).poem, nativePoem(file, settings), 'exact, before');

  // The composer is made; its fluent buffers are not until the first fluent poem.
  keepMemoryFromGrowing(true);
  const big = Buffer.concat(Array.from({ length: 8 }, () => text));
  const fillers = [...(await fillMemory(big)), ...(await fillMemory(text)), ...(await fillMemory('&'))];
  assert.ok(fillers.length > 0);
  assert.throws(() => poet.compose({ ...settings, fluent: true }), { message: /memory/i });

  // Memory again: the one that failed and the next are the console's poems, exact and fluent.
  for (const filler of fillers) filler.free();
  keepMemoryFromGrowing(false);
  for (const fluent of [true, false, true]) {
    for (const seed of [5, 6, 4294967295]) {
      const setting = { ...settings, seed, fluent };
      assert.equal(poet.compose(setting).poem, nativePoem(file, setting), JSON.stringify(setting));
    }
  }
  poet.free();
});
