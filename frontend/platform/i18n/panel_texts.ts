// The texts of a panel that follow the page language: each is set at once
// and set again on every relabel (the window relabels its panels when the
// language changes, so they need no rebuild).
export class PanelTexts {
  private readonly appliers: (() => void)[] = [];

  /** Runs `apply` now and again on every `relabel`. */
  set(apply: () => void): void {
    apply();
    this.appliers.push(apply);
  }

  relabel(): void {
    for (const apply of this.appliers) apply();
  }
}
