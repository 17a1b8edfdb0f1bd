// The rule of src/sound/sound.cpp by which two texts rhyme, written again for
// the tests as their oracle: the phonemes from the last stressed nucleus on
// (the last nucleus where none is stressed), without stress marks or
// separators; and the syllables, one for each nucleus.

const VOWELS = new Set('aeiouyæɑɒɐɛɜɝəɚɪɨʉɯʊøœɶɔʌɤɵɘɞʏᵻ');
const STRESS = new Set(['ˈ', 'ˌ']);
const BOUNDARY = new Set(['|', ' ', '_']);

// Each character with whether it begins a nucleus: 1 stressed, 2 not, 0 none.
function scan(phonemes) {
  const marked = [];
  let stress = false;
  let inNucleus = false;
  for (const character of phonemes) {
    const vowel = VOWELS.has(character);
    let nucleus = 0;
    if (vowel && !inNucleus) {
      nucleus = stress ? 1 : 2;
      stress = false;
    }
    if (STRESS.has(character)) stress = true;
    const code = character.codePointAt(0);
    // A length mark and the other modifier letters go on with their vowel.
    if (vowel) inNucleus = true;
    else if (STRESS.has(character) || BOUNDARY.has(character) || code < 0x2b0 || code > 0x2ff) inNucleus = false;
    marked.push({ character, nucleus });
  }
  return marked;
}

/** The rhyme of phonemes as espeak-ng writes them, with or without "|" between phonemes; "" without a vowel. */
export function rhymeOf(phonemes) {
  const marked = scan(phonemes);
  let start = marked.findLastIndex(({ nucleus }) => nucleus === 1);
  if (start < 0) start = marked.findLastIndex(({ nucleus }) => nucleus !== 0);
  if (start < 0) return '';
  return marked
    .slice(start)
    .map(({ character }) => character)
    .filter((character) => !STRESS.has(character) && !BOUNDARY.has(character))
    .join('');
}

/** The syllables of phonemes: one for each nucleus. */
export function syllablesOf(phonemes) {
  return scan(phonemes).filter(({ nucleus }) => nucleus !== 0).length;
}
