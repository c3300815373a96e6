// Code lengths of a length-limited Huffman code for given symbol frequencies,
// and the canonical codes for them, bit-reversed for a least-significant-first
// writer (RFC 1951 section 3.2.2).

/**
 * The code length of every symbol: 0 for unused ones, at most `limit`. A code
 * with a single used symbol gets a second one, so that every decoder accepts
 * the code as complete.
 */
export function huffmanLengths(frequencies: Uint32Array, limit: number): Uint8Array {
  const lengths = new Uint8Array(frequencies.length);
  const used: number[] = [];
  for (let symbol = 0; symbol < frequencies.length; symbol++) if (frequencies[symbol] > 0) used.push(symbol);
  if (used.length === 0) return lengths;
  if (used.length === 1) {
    lengths[used[0]] = 1;
    lengths[used[0] === 0 ? 1 : 0] = 1;
    return lengths;
  }
  used.sort((a, b) => frequencies[a] - frequencies[b] || a - b);
  const depths = treeDepths(used.map((symbol) => frequencies[symbol]));
  // Depths come out longest first for the rarest symbols; limit them, then
  // hand the resulting lengths out shortest first to the most frequent symbols.
  const countPerLength = new Uint32Array(Math.max(limit, ...depths) + 1);
  for (const depth of depths) countPerLength[depth]++;
  limitLengths(countPerLength, limit);
  let index = used.length - 1;
  for (let length = 1; length <= limit; length++) {
    for (let n = countPerLength[length]; n > 0; n--) lengths[used[index--]] = length;
  }
  return lengths;
}

/** Leaf depths of a Huffman tree over weights sorted ascending (two-queue construction). */
function treeDepths(weights: number[]): number[] {
  const n = weights.length;
  const weight = new Float64Array(2 * n - 1);
  const parent = new Int32Array(2 * n - 1);
  weight.set(weights);
  let leaf = 0;
  let inner = n;
  const take = (created: number): number => {
    if (leaf < n && (inner >= created || weight[leaf] <= weight[inner])) return leaf++;
    return inner++;
  };
  for (let created = n; created < 2 * n - 1; created++) {
    const a = take(created);
    const b = take(created);
    weight[created] = weight[a] + weight[b];
    parent[a] = created;
    parent[b] = created;
  }
  const depth = new Uint32Array(2 * n - 1);
  for (let node = 2 * n - 3; node >= 0; node--) depth[node] = depth[parent[node]] + 1;
  return Array.from(depth.subarray(0, n));
}

/** Moves codes longer than `limit` up to it and rebalances so that the Kraft sum is exactly one. */
function limitLengths(countPerLength: Uint32Array, limit: number): void {
  for (let length = limit + 1; length < countPerLength.length; length++) {
    countPerLength[limit] += countPerLength[length];
    countPerLength[length] = 0;
  }
  let total = 0;
  for (let length = limit; length > 0; length--) total += countPerLength[length] << (limit - length);
  while (total > 1 << limit) {
    countPerLength[limit]--;
    for (let length = limit - 1; length > 0; length--) {
      if (countPerLength[length] > 0) {
        countPerLength[length]--;
        countPerLength[length + 1] += 2;
        break;
      }
    }
    total--;
  }
}

/** Canonical codes for `lengths`, each reversed to be written least significant bit first. */
export function huffmanCodes(lengths: Uint8Array): Uint16Array {
  const counts = new Uint16Array(16);
  for (const length of lengths) counts[length]++;
  counts[0] = 0;
  const next = new Uint16Array(16);
  for (let length = 1, code = 0; length < 16; length++) {
    code = (code + counts[length - 1]) << 1;
    next[length] = code;
  }
  const codes = new Uint16Array(lengths.length);
  for (let symbol = 0; symbol < lengths.length; symbol++) {
    const length = lengths[symbol];
    if (length === 0) continue;
    const code = next[length]++;
    let reversed = 0;
    for (let i = 0; i < length; i++) reversed |= ((code >> i) & 1) << (length - 1 - i);
    codes[symbol] = reversed;
  }
  return codes;
}
