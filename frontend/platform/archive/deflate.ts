// The page's own raw-deflate encoder (RFC 1951): LZ77 over a 32 KiB window
// with hash chains, greedy matching at the low levels and lazy matching from
// level 4, as zlib does, over the block layer of `deflate_blocks.ts`.
import { BlockWriter } from "./deflate_blocks";

interface LevelConfig {
  /** Once the previous match is this long, the chain is searched a quarter as far. */
  good: number;
  /** Lazy levels: no second search after a match this long; greedy levels: longest match whose strings are all inserted. */
  lazy: number;
  /** A match this long ends the search. */
  nice: number;
  chain: number;
  lazyMatching: boolean;
}

const LEVELS: LevelConfig[] = [
  { good: 0, lazy: 0, nice: 0, chain: 0, lazyMatching: false },
  { good: 4, lazy: 4, nice: 8, chain: 4, lazyMatching: false },
  { good: 4, lazy: 5, nice: 16, chain: 8, lazyMatching: false },
  { good: 4, lazy: 6, nice: 32, chain: 32, lazyMatching: false },
  { good: 4, lazy: 4, nice: 16, chain: 16, lazyMatching: true },
  { good: 8, lazy: 16, nice: 32, chain: 32, lazyMatching: true },
  { good: 8, lazy: 16, nice: 128, chain: 128, lazyMatching: true },
  { good: 8, lazy: 32, nice: 128, chain: 256, lazyMatching: true },
  { good: 32, lazy: 128, nice: 258, chain: 1024, lazyMatching: true },
  { good: 32, lazy: 258, nice: 258, chain: 4096, lazyMatching: true },
];

export const DEFAULT_DEFLATE_LEVEL = 6;

const MIN_MATCH = 3;
const MAX_MATCH = 258;
const WINDOW_SIZE = 32768;
const WINDOW_MASK = WINDOW_SIZE - 1;
/** The window less the look-ahead zlib keeps (258 + 3 + 1 bytes). */
const MAX_DISTANCE = WINDOW_SIZE - (MAX_MATCH + MIN_MATCH + 1);
const HASH_MASK = 32767;
/** A three-byte match farther back than this costs more than its literals. */
const TOO_FAR = 4096;

/**
 * Hash chains over the input: `head` holds the latest position of each hash,
 * `previous` the position before it with the same hash, by position modulo the
 * window. The hash of a position is ((h << 5) ^ next byte) & 32767 rolled over
 * its three bytes, which the bytes fix completely, so it is computed directly.
 */
class Chains {
  readonly head = new Int32Array(HASH_MASK + 1).fill(-1);
  readonly previous = new Int32Array(WINDOW_SIZE).fill(-1);
  matchStart = 0;

  constructor(
    private readonly data: Uint8Array,
    private readonly config: LevelConfig,
  ) {}

  /** Enters `position` (which has three bytes left) and answers the previous head of its hash. */
  insert(position: number): number {
    const d = this.data;
    const hash = ((d[position] << 10) ^ (d[position + 1] << 5) ^ d[position + 2]) & HASH_MASK;
    const previousHead = this.head[hash];
    this.previous[position & WINDOW_MASK] = previousHead;
    this.head[hash] = position;
    return previousHead;
  }

  /** The longest match at `position` along the chain from `candidate`, longer than `previousLength`; its start in `matchStart`. */
  longest(position: number, candidate: number, previousLength: number): number {
    const d = this.data;
    const { good, nice: niceLength, chain: chainLength } = this.config;
    const available = d.length - position;
    const maxLength = available < MAX_MATCH ? available : MAX_MATCH;
    const nice = niceLength < maxLength ? niceLength : maxLength;
    const limit = position > MAX_DISTANCE ? position - MAX_DISTANCE : -1;
    let chain = previousLength >= good ? chainLength >> 2 : chainLength;
    let best = previousLength;
    let current = candidate;
    do {
      if (d[current + best] === d[position + best] && d[current] === d[position] && d[current + 1] === d[position + 1]) {
        let length = 2;
        while (length < maxLength && d[current + length] === d[position + length]) length++;
        if (length > best) {
          this.matchStart = current;
          best = length;
          if (length >= nice) break;
        }
      }
      current = this.previous[current & WINDOW_MASK];
    } while (current > limit && --chain !== 0);
    return best < available ? best : available;
  }
}

/** Compresses with greedy matching (levels 1-3): strings inside short matches are entered too. */
function deflateGreedy(data: Uint8Array, config: LevelConfig, blocks: BlockWriter): void {
  const chains = new Chains(data, config);
  const end = data.length;
  let blockStart = 0;
  let position = 0;
  while (position < end) {
    const candidate = end - position >= MIN_MATCH ? chains.insert(position) : -1;
    let length = 0;
    if (candidate >= 0 && position - candidate <= MAX_DISTANCE) length = chains.longest(position, candidate, MIN_MATCH - 1);
    let full: boolean;
    if (length >= MIN_MATCH) {
      full = blocks.match(position - chains.matchStart, length);
      if (length <= config.lazy && end - position >= MIN_MATCH) {
        const stop = position + length;
        for (position++; position < stop; position++) if (end - position >= MIN_MATCH) chains.insert(position);
      } else position += length;
    } else full = blocks.literal(data[position++]);
    if (full) {
      blocks.flush(data.subarray(blockStart, position), false);
      blockStart = position;
    }
  }
  blocks.flush(data.subarray(blockStart, end), true);
}

/** Compresses with lazy matching (levels 4-9): a match is kept only when the next position has none longer. */
function deflateLazy(data: Uint8Array, config: LevelConfig, blocks: BlockWriter): void {
  const chains = new Chains(data, config);
  const end = data.length;
  let blockStart = 0;
  let position = 0;
  let matchLength = MIN_MATCH - 1;
  let matchStart = 0;
  let matchAvailable = false;
  while (position < end) {
    const candidate = end - position >= MIN_MATCH ? chains.insert(position) : -1;
    const previousLength = matchLength;
    const previousStart = matchStart;
    matchLength = MIN_MATCH - 1;
    if (candidate >= 0 && previousLength < config.lazy && position - candidate <= MAX_DISTANCE) {
      matchLength = chains.longest(position, candidate, previousLength);
      matchStart = chains.matchStart;
      if (matchLength === MIN_MATCH && position - matchStart > TOO_FAR) matchLength = MIN_MATCH - 1;
    }
    let full = false;
    if (previousLength >= MIN_MATCH && matchLength <= previousLength) {
      // The match found one position back is the better one: emit it and enter its strings.
      full = blocks.match(position - 1 - previousStart, previousLength);
      const stop = position - 1 + previousLength;
      for (position++; position < stop; position++) if (end - position >= MIN_MATCH) chains.insert(position);
      matchAvailable = false;
      matchLength = MIN_MATCH - 1;
    } else if (matchAvailable) {
      full = blocks.literal(data[position - 1]);
      position++;
    } else {
      matchAvailable = true;
      position++;
    }
    if (full) {
      const blockEnd = matchAvailable ? position - 1 : position;
      blocks.flush(data.subarray(blockStart, blockEnd), false);
      blockStart = blockEnd;
    }
  }
  if (matchAvailable) blocks.literal(data[position - 1]);
  blocks.flush(data.subarray(blockStart, end), true);
}

/** Compresses `data` to a raw deflate stream with the page's own encoder, level 0 (stored) to 9. */
export function deflateRawScript(data: Uint8Array, level = DEFAULT_DEFLATE_LEVEL): Uint8Array {
  const config = LEVELS[Math.max(0, Math.min(9, Math.round(level)))];
  const blocks = new BlockWriter(data.length);
  if (config.chain === 0) blocks.writeStored(data, true);
  else if (config.lazyMatching) deflateLazy(data, config, blocks);
  else deflateGreedy(data, config, blocks);
  return blocks.finish();
}
