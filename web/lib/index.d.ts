/** A vocabulary: a string (encoded as UTF-8) or the bytes of a poet file as they are. */
export type Vocabulary = string | Uint8Array;

export interface ComposeOptions {
  /** The generator state, as the console's -S: an integer from 0 to 4294967295. */
  seed: number;
  /** Lines per poem, as -L (default 6); 0 or fewer give an empty poem. */
  lines?: number;
  /** Display columns to wrap at, as -W (default 60); 0 or less wraps nothing. */
  width?: number;
  /**
   * Compose fluently, as -F (default false): the form of each verb for its subject's person and of
   * each noun for its role, chosen from the vocabulary's form groups ("{waits|wait}"); no noun in
   * both roles, no two pronouns of one gender in a line, "I" with its capital, and no line that
   * reads as an earlier one of its poem. Without it form groups stand in the poem as written.
   */
  fluent?: boolean;
  /**
   * A rhyme scheme, as -R: letters a to z, each naming the lines that rhyme with each other, and
   * "-" for a free line, repeated over the poem's lines ("aabb", "abab", "abcb"); "" (the default)
   * for none. Lines that share a letter end in the same sounds from their last stressed vowel on,
   * and not in the same word. It composes fluently, whatever `fluent` says; the poet must have been
   * heard (`await poet.hear()`).
   */
  scheme?: string;
  /**
   * The syllables a line may have, as -M: a count (8), or the least and the most ([8, 10]), each
   * from 1 to 999; null (the default) for any. Counted from the same phonemes as the rhymes, the
   * exclamation included; like a scheme it composes fluently and needs the poet heard.
   */
  syllables?: number | [least: number, most: number] | null;
}

/**
 * The phonemes of a text in an espeak-ng voice ("en"), as espeak-ng writes them in the
 * International Phonetic Alphabet: stress marks "ˈ" and "ˌ" before the stressed vowel, words apart
 * by spaces, "|" between phonemes or not.
 */
export type Phonemize = (text: string, voice: string) => string | Promise<string>;

export interface HearOptions {
  /** Hears each text; by default espeak-ng compiled to WebAssembly (the phonemizer package), loaded on the first hearing. */
  phonemes?: Phonemize;
}

export interface Composed {
  /**
   * The poem as the console prints it after its two line feeds, read as UTF-8; a byte that is not
   * UTF-8, as in a Latin-1 vocabulary, reads as a lone surrogate (U+DC80 to U+DCFF for 0x80 to
   * 0xFF), and `bytesOfText(poem)` gives the console's bytes.
   */
  poem: string;
  /** The seed of the next poem: what -I prints before it (with -F too when `fluent`). */
  nextSeed: number;
}

export interface Poet {
  /**
   * Composes one poem, as `versifax FILE -S<seed> -L<lines> -W<width>` (and -F when `fluent`, -R
   * for a scheme, -M for syllables) prints it; throws a RangeError for a seed, lines, width, scheme
   * or syllables out of range, an Error with `noSound` true for a scheme or syllables before the
   * poet is heard, a TypeError for a `fluent` that is not true or false, and an Error with the library's message if composing fails,
   * or if lines were asked but not one fits in a poem (an entry too long: -C names it); that
   * Error has `emptyPoem` true and the `nextSeed` of the poem after.
   */
  compose(options: ComposeOptions): Composed;
  /**
   * Hears the vocabulary once, before composing with a scheme or syllables: the phonemes of every
   * text its lines are made of, in its voice. A second call gives the first one's promise. Rejects
   * with an Error that has `noSound` true where the voice cannot be had (phonemizer carries
   * espeak-ng's English voices only). Where that espeak-ng hears a word otherwise than the
   * console's, the rhymes and counts, and so the poems, may differ from the console's.
   */
  hear(options?: HearOptions): Promise<void>;
  /** The espeak-ng voice the vocabulary is heard in: its &VOICE line's, or "en". */
  readonly voice: string;
  /** Releases the vocabulary; it cannot compose afterwards. */
  free(): void;
}

export interface Finding {
  /** The line of the poet file as written that it is about, from 1, or 0 for the file as a whole. */
  line: number;
  /** A stable name of the kind of finding, as "no_gender": the guide to the poet file lists them. */
  kind: string;
  /**
   * "finding": a fault, or a part that can never appear as written; "note": a slip that loses no
   * poem. -C ends with status 0 when there is no finding, whatever the notes.
   */
  severity: 'finding' | 'note';
  /** What is wrong. */
  message: string;
  /** How to mend it; "" when the record has no fix. */
  fix: string;
  /** The record as the report gives it after "Line N: ": the message, then the fix. */
  text: string;
}

export interface Counts {
  types: number;
  nouns: number;
  verbs: number;
  exclamations: number;
  qualities: number;
}

export interface Forms {
  /** How many nouns, verbs and qualities hold form groups. */
  count: number;
  /** The note after "Forms: ", such as "212 entries hold form groups, which only -F chooses; ...". */
  text: string;
}

export interface CheckResult {
  /** What `versifax FILE -C` prints, read as UTF-8 as the poem is. */
  report: string;
  /** The check's records in the report's order: the findings, then the notes. */
  findings: Finding[];
  /** The counts at the head of the report, or null when its sections cannot be read. */
  counts: Counts | null;
  /**
   * The note that follows the counts when entries hold form groups, which only fluent composing
   * chooses; null when none does or the sections cannot be read. It is no finding.
   */
  forms: Forms | null;
}

/** The bytes of a text read as `poem` is: UTF-8, and each lone surrogate U+DC80 to U+DCFF as the byte it stands for. */
export function bytesOfText(text: string): Uint8Array;

/** Loads a vocabulary; rejects with an Error whose message is what the console prints. */
export function loadPoet(text: Vocabulary): Promise<Poet>;

/** The options of a compose that leaves them out, as the library holds them: the console's. */
export function defaultOptions(): Promise<{ lines: number; width: number; fluent: boolean }>;

/** Checks a vocabulary as `versifax FILE -C` does. */
export function check(text: Vocabulary): Promise<CheckResult>;
