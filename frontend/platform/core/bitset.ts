// A set of small non-negative integers in 32-bit words, growing on demand.

export class BitSet {
  private words: Uint32Array;

  constructor(bitCount = 0) {
    this.words = new Uint32Array(Math.ceil(bitCount / 32));
  }

  get wordCount(): number {
    return this.words.length;
  }

  set(index: number): this {
    const word = index >>> 5;
    if (word >= this.words.length) {
      const grown = new Uint32Array(word + 1);
      grown.set(this.words);
      this.words = grown;
    }
    this.words[word]! |= 1 << (index & 31);
    return this;
  }

  reset(index: number): this {
    const word = index >>> 5;
    if (word < this.words.length) this.words[word]! &= ~(1 << (index & 31));
    return this;
  }

  test(index: number): boolean {
    const word = index >>> 5;
    return word < this.words.length && (this.words[word]! & (1 << (index & 31))) !== 0;
  }

  clear(): this {
    this.words.fill(0);
    return this;
  }

  /** Keeps the bits set in both; the sets must have the same word count. */
  and(other: BitSet): this {
    this.checkSize(other);
    for (let i = 0; i < this.words.length; i++) this.words[i]! &= other.words[i]!;
    return this;
  }

  /** Adds the bits of `other`; the sets must have the same word count. */
  or(other: BitSet): this {
    this.checkSize(other);
    for (let i = 0; i < this.words.length; i++) this.words[i]! |= other.words[i]!;
    return this;
  }

  isEmpty(): boolean {
    return this.words.every((w) => w === 0);
  }

  /** The set indices in ascending order. */
  indices(): number[] {
    const out: number[] = [];
    for (let w = 0; w < this.words.length; w++) {
      let bits = this.words[w]!;
      while (bits !== 0) {
        const low = bits & -bits;
        out.push(w * 32 + 31 - Math.clz32(low));
        bits ^= low;
      }
    }
    return out;
  }

  clone(): BitSet {
    const copy = new BitSet();
    copy.words = this.words.slice();
    return copy;
  }

  private checkSize(other: BitSet): void {
    if (other.words.length !== this.words.length) throw new Error("size mismatch");
  }
}
