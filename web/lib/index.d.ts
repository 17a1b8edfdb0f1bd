/** A vocabulary: a string (encoded as UTF-8) or the bytes of a poet file as they are. */
export type Vocabulary = string | Uint8Array;

export interface ComposeOptions {
  /** The generator state, as the console's -S: an integer from 0 to 4294967295. */
  seed: number;
  /** Lines per poem, as -L (default 6); 0 or fewer give an empty poem. */
  lines?: number;
  /** Display columns to wrap at, as -W (default 60); 0 or less wraps nothing. */
  width?: number;
  /** Fluent composing; not supported yet: `true` throws. */
  fluent?: boolean;
}

export interface Composed {
  /** The poem as the console prints it after its two line feeds, read as UTF-8 (a byte that is not UTF-8 reads as U+FFFD). */
  poem: string;
  /** The seed of the next poem: what -I prints before it. */
  nextSeed: number;
}

export interface Poet {
  /** Composes one poem; throws an Error with the library's message if composing fails. */
  compose(options: ComposeOptions): Composed;
  /** Releases the vocabulary; it cannot compose afterwards. */
  free(): void;
}

export interface Finding {
  /** The line of the poet file it is about, or null for the file as a whole. */
  line: number | null;
  /** What is wrong and how to mend it. */
  text: string;
}

export interface Counts {
  types: number;
  nouns: number;
  verbs: number;
  exclamations: number;
  qualities: number;
}

export interface CheckResult {
  /** What `versifax FILE -C` prints, read as UTF-8 as the poem is. */
  report: string;
  /** The report's findings, in its order. */
  findings: Finding[];
  /** The counts at the head of the report, or null when its sections cannot be read. */
  counts: Counts | null;
}

/** Loads a vocabulary; rejects with an Error whose message is what the console prints. */
export function loadPoet(text: Vocabulary): Promise<Poet>;

/** Checks a vocabulary as `versifax FILE -C` does. */
export function check(text: Vocabulary): Promise<CheckResult>;
