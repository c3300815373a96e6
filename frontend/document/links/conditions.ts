// The page-wide condition signals (track blocks occupied, switches on) and the
// small condition language of signals, barriers, lamps, clocks and doors:
// names, "!", "&", "|" and parentheses, parsed by hand.

type ConditionToken = "(" | ")" | "!" | "&" | "|" | { name: string };

const OPERATORS = new Set(["(", ")", "!", "&", "|"]);

function tokenize(text: string): ConditionToken[] {
  const tokens: ConditionToken[] = [];
  let start = 0;
  const flushName = (end: number) => {
    const name = text.slice(start, end).trim();
    if (name !== "") tokens.push({ name });
  };
  for (let i = 0; i < text.length; i++) {
    const c = text[i]!;
    if (!OPERATORS.has(c)) continue;
    flushName(i);
    tokens.push(c as ConditionToken);
    start = i + 1;
  }
  flushName(text.length);
  return tokens;
}

class ConditionSyntaxError extends Error {}

class ConditionParser {
  private index = 0;

  constructor(
    private readonly tokens: readonly ConditionToken[],
    private readonly signal: (name: string) => boolean,
  ) {}

  parse(): boolean {
    const value = this.or();
    if (this.index < this.tokens.length) this.unexpected();
    return value;
  }

  private peek(): ConditionToken | undefined {
    return this.tokens[this.index];
  }

  private unexpected(): never {
    const token = this.peek();
    throw new ConditionSyntaxError(
      token === undefined ? "unexpected end of condition" : `unexpected '${typeof token === "string" ? token : token.name}'`,
    );
  }

  private or(): boolean {
    let value = this.and();
    while (this.peek() === "|") {
      this.index++;
      const right = this.and();
      value = value || right;
    }
    return value;
  }

  private and(): boolean {
    let value = this.unary();
    while (this.peek() === "&") {
      this.index++;
      const right = this.unary();
      value = value && right;
    }
    return value;
  }

  private unary(): boolean {
    const token = this.peek();
    if (token === undefined) this.unexpected();
    if (token === "!") {
      this.index++;
      return !this.unary();
    }
    if (token === "(") {
      this.index++;
      const value = this.or();
      if (this.peek() !== ")") {
        if (this.peek() === undefined) throw new ConditionSyntaxError("missing )");
        this.unexpected();
      }
      this.index++;
      return value;
    }
    if (typeof token === "string") this.unexpected();
    this.index++;
    if (token.name === "true") return true;
    if (token.name === "false") return false;
    return this.signal(token.name);
  }
}

export type ConditionObserver = () => void;

interface Observation {
  names: ReadonlySet<string> | undefined;
  wake: ConditionObserver;
}

/** The page's condition signals: name -> on, set by sources such as "switches" and "blocks". */
export class ConditionState {
  private readonly signals = new Map<string, boolean>();
  private readonly namesBySource = new Map<string, Set<string>>();
  private readonly observers = new Set<Observation>();
  /** +1 whenever a signal changes. */
  version = 0;

  value(name: string): boolean {
    return this.signals.get(name) ?? false;
  }

  /**
   * Stores a source's signals; names this source set last time and leaves out
   * now turn false. Observers of changed names (and observers of everything) wake once.
   */
  set(source: string, values: ReadonlyMap<string, boolean> | Readonly<Record<string, boolean>>): void {
    const entries = values instanceof Map ? [...values.entries()] : Object.entries(values);
    const changed = new Set<string>();
    const names = new Set<string>();
    for (const [name, value] of entries) {
      names.add(name);
      if (this.value(name) !== value) {
        this.signals.set(name, value);
        changed.add(name);
      }
    }
    for (const name of this.namesBySource.get(source) ?? []) {
      if (names.has(name) || !this.value(name)) continue;
      this.signals.set(name, false);
      changed.add(name);
    }
    this.namesBySource.set(source, names);
    if (changed.size === 0) return;
    this.version++;
    for (const observer of [...this.observers]) {
      if (observer.names === undefined || [...changed].some((name) => observer.names!.has(name))) observer.wake();
    }
  }

  /** Registers an observer of some names (or of every change); answers its removal. */
  observe(names: Iterable<string> | undefined, wake: ConditionObserver): () => void {
    const observation: Observation = { names: names === undefined ? undefined : new Set(names), wake };
    this.observers.add(observation);
    return () => this.observers.delete(observation);
  }

  /** The value of a condition text; an empty condition is true and one with a syntax error false. */
  evaluate(condition: string): boolean {
    return evaluateCondition(condition, this);
  }
}

/** The value of a condition against the signals; any syntax error makes it false. */
export function evaluateCondition(condition: string, state: ConditionState): boolean {
  const tokens = tokenize(condition);
  if (tokens.length === 0) return true;
  try {
    return new ConditionParser(tokens, (name) => state.value(name)).parse();
  } catch (error) {
    if (error instanceof ConditionSyntaxError) return false;
    throw error;
  }
}
