// Growing lists of numbers in typed arrays, for readers that do not know how
// many vertices and corners a file holds until they have read it: the
// capacity doubles, and `done` hands out exactly the numbers written.

type NumberArray = Float64Array | Uint32Array | Int32Array;

export class TypedList<T extends NumberArray> {
  private data: T;
  length = 0;

  constructor(private readonly make: (size: number) => T, capacity = 1024) {
    this.data = make(capacity);
  }

  private grow(needed: number): void {
    let capacity = this.data.length * 2;
    while (capacity < needed) capacity *= 2;
    const grown = this.make(capacity);
    grown.set(this.data as never);
    this.data = grown;
  }

  push(a: number): void {
    if (this.length + 1 > this.data.length) this.grow(this.length + 1);
    this.data[this.length++] = a;
  }

  push2(a: number, b: number): void {
    if (this.length + 2 > this.data.length) this.grow(this.length + 2);
    const data = this.data;
    data[this.length] = a;
    data[this.length + 1] = b;
    this.length += 2;
  }

  push3(a: number, b: number, c: number): void {
    if (this.length + 3 > this.data.length) this.grow(this.length + 3);
    const data = this.data;
    data[this.length] = a;
    data[this.length + 1] = b;
    data[this.length + 2] = c;
    this.length += 3;
  }

  at(index: number): number {
    return this.data[index]!;
  }

  setAt(index: number, value: number): void {
    this.data[index] = value;
  }

  /** The numbers written, in an array of their own length (the list is not used afterwards). */
  done(): T {
    return this.length === this.data.length ? this.data : (this.data.slice(0, this.length) as T);
  }
}

export const floatList = (capacity?: number) => new TypedList((n) => new Float64Array(n), capacity);
export const uintList = (capacity?: number) => new TypedList((n) => new Uint32Array(n), capacity);
export const intList = (capacity?: number) => new TypedList((n) => new Int32Array(n), capacity);
