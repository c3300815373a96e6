// The tokens of the formula language. Input is read as Unicode code points;
// every character up to and including blank separates tokens. Numbers start
// with a digit; names are runs of any other characters above blank except
// the operators, parentheses and comma (so ".5" is a name).

/** Token kinds; their numbers appear in error texts. */
export enum TokenKind {
  End = 0,
  Open = 1,
  Close = 2,
  Plus = 3,
  Minus = 4,
  Times = 5,
  Divide = 6,
  Power = 7,
  Name = 8,
  Number = 9,
  Comma = 10,
}

export interface Token {
  kind: TokenKind;
  text: string;
  /** For numbers: the value of the longest valid decimal prefix. */
  value: number;
  /** Code-point index of the first character. */
  index: number;
  /** Line (from 0, counted by line feeds) and column (from 0) of the first character. */
  line: number;
  column: number;
}

const SINGLE: ReadonlyMap<string, TokenKind> = new Map([
  ["(", TokenKind.Open],
  [")", TokenKind.Close],
  ["+", TokenKind.Plus],
  ["-", TokenKind.Minus],
  ["*", TokenKind.Times],
  ["/", TokenKind.Divide],
  ["^", TokenKind.Power],
  [",", TokenKind.Comma],
]);

/** The input as code points; a lone surrogate fails. */
function codePoints(text: string): string[] {
  const points: string[] = [];
  for (let i = 0; i < text.length; i++) {
    const unit = text.charCodeAt(i);
    if (unit >= 0xd800 && unit <= 0xdbff) {
      const next = text.charCodeAt(i + 1);
      if (!(next >= 0xdc00 && next <= 0xdfff)) throw new Error("High surrogate without following low surrogate");
      points.push(text.slice(i, i + 2));
      i++;
    } else if (unit >= 0xdc00 && unit <= 0xdfff) {
      throw new Error("Low surrogate without preceding high surrogate");
    } else {
      points.push(text[i]!);
    }
  }
  return points;
}

const isBlank = (c: string) => c.codePointAt(0)! <= 32;
const isDigit = (c: string) => c >= "0" && c <= "9";

export function tokenize(text: string): Token[] {
  const points = codePoints(text);
  const tokens: Token[] = [];
  let line = 0;
  let lineStart = 0;
  let i = 0;
  const push = (kind: TokenKind, start: number, value = Number.NaN) =>
    tokens.push({ kind, text: points.slice(start, i).join(""), value, index: start, line, column: start - lineStart });
  while (i < points.length) {
    const c = points[i]!;
    if (isBlank(c)) {
      i++;
      if (c === "\n") {
        line++;
        lineStart = i;
      }
      continue;
    }
    const start = i;
    const single = SINGLE.get(c);
    if (single !== undefined) {
      i++;
      push(single, start);
    } else if (isDigit(c)) {
      i++;
      while (i < points.length) {
        const p = points[i]!;
        const afterExponent = (p === "+" || p === "-") && (points[i - 1] === "e" || points[i - 1] === "E");
        if (!(isDigit(p) || p === "." || p === "e" || p === "E" || afterExponent)) break;
        i++;
      }
      push(TokenKind.Number, start, Number.parseFloat(points.slice(start, i).join("")));
    } else {
      while (i < points.length && !isBlank(points[i]!) && !SINGLE.has(points[i]!)) i++;
      push(TokenKind.Name, start);
    }
  }
  push(TokenKind.End, i);
  return tokens;
}
