// Polynomials in one variable, coefficients from the constant term up.
import { formatNumber } from "./number_text";

export class Polynomial {
  readonly coefficients: readonly number[];

  constructor(coefficients: readonly number[]) {
    const trimmed = [...coefficients];
    while (trimmed.length > 0 && trimmed[trimmed.length - 1] === 0) trimmed.pop();
    this.coefficients = trimmed;
  }

  /** The highest power with a non-zero coefficient; -1 for the zero polynomial. */
  degree(): number {
    return this.coefficients.length - 1;
  }

  evaluate(x: number): number {
    let value = 0;
    for (let i = this.coefficients.length - 1; i >= 0; i--) value = value * x + this.coefficients[i]!;
    return value;
  }

  add(other: Polynomial): Polynomial {
    const length = Math.max(this.coefficients.length, other.coefficients.length);
    const sum: number[] = [];
    for (let i = 0; i < length; i++) sum.push((this.coefficients[i] ?? 0) + (other.coefficients[i] ?? 0));
    return new Polynomial(sum);
  }

  multiply(other: Polynomial): Polynomial {
    if (this.coefficients.length === 0 || other.coefficients.length === 0) return new Polynomial([]);
    const product = new Array<number>(this.coefficients.length + other.coefficients.length - 1).fill(0);
    this.coefficients.forEach((a, i) => other.coefficients.forEach((b, j) => (product[i + j]! += a * b)));
    return new Polynomial(product);
  }

  /** Highest power first, for example "3x^2 - x + 0.5"; "0" for the zero polynomial. */
  toString(): string {
    const terms: string[] = [];
    for (let power = this.coefficients.length - 1; power >= 0; power--) {
      const coefficient = this.coefficients[power]!;
      if (coefficient === 0) continue;
      const magnitude = Math.abs(coefficient);
      const number = power > 0 && magnitude === 1 ? "" : formatNumber(magnitude, 10);
      const variable = power === 0 ? "" : power === 1 ? "x" : `x^${power}`;
      const sign = coefficient < 0 ? "-" : "+";
      terms.push(terms.length === 0 ? `${sign === "-" ? "-" : ""}${number}${variable}` : `${sign} ${number}${variable}`);
    }
    return terms.length === 0 ? "0" : terms.join(" ");
  }
}
