// `UIComponent`: the base of every component of the page's toolkit. Its
// container element is created on first use and can be rebuilt; the state
// the component holds (hidden, disabled, inert, classes, translation key,
// hint, teach id, aria labels) is re-applied to every new container.

const components = new WeakMap<Element, UIComponent>();

/** The component whose container this element is. */
export function componentOf(element: Element): UIComponent | undefined {
  return components.get(element);
}

export interface TranslationKey {
  namespace?: string;
  prefix?: string;
  key: string;
}

export class UIComponent {
  private container: HTMLElement | null = null;
  private hiddenState = false;
  /** The display value the container had when it was hidden. */
  private shownDisplay = "";
  private disabledState = false;
  private inertState = false;
  focusable = false;
  private readonly classes = new Set<string>();
  private translation: TranslationKey | null = null;
  private hintText = "";
  private teachId = "";
  private aria: { label?: string; labelledBy?: string; describedBy?: string } = {};
  private destroyedState = false;

  /** Builds a fresh container; subclasses fill it. */
  protected createContainer(): HTMLElement {
    return document.createElement("div");
  }

  /** The container, created on first use. */
  element(): HTMLElement {
    if (this.container === null) this.rebuild();
    return this.container!;
  }

  get isCreated(): boolean {
    return this.container !== null;
  }

  get isDestroyed(): boolean {
    return this.destroyedState;
  }

  /** Creates the container anew, in place of the old one when that was in the document. */
  rebuild(): void {
    const old = this.container;
    const next = this.createContainer();
    this.container = next;
    components.set(next, this);
    this.applyState(next);
    if (old?.parentNode) old.replaceWith(next);
  }

  /** Rebuilds when the container exists. */
  refresh(): void {
    if (this.container !== null) this.rebuild();
  }

  private applyState(element: HTMLElement): void {
    for (const name of this.classes) element.classList.add(name);
    element.classList.toggle("disabled", this.disabledState);
    if (this.hiddenState) {
      this.shownDisplay = element.style.display;
      element.style.display = "none";
    }
    this.writeAttributes(element);
    if (this.focusable && !element.hasAttribute("tabindex")) element.tabIndex = 0;
    this.applyInert(element);
  }

  private writeAttributes(element: HTMLElement): void {
    if (this.translation !== null) {
      element.dataset.translationKey = this.translation.key;
      if (this.translation.namespace !== undefined) element.dataset.translationNamespace = this.translation.namespace;
      if (this.translation.prefix !== undefined) element.dataset.translationPrefix = this.translation.prefix;
    }
    if (this.hintText !== "") element.title = this.hintText;
    if (this.teachId !== "") element.dataset.teachId = this.teachId;
    if (this.aria.label !== undefined) element.setAttribute("aria-label", this.aria.label);
    if (this.aria.labelledBy !== undefined) element.setAttribute("aria-labelledby", this.aria.labelledBy);
    if (this.aria.describedBy !== undefined) element.setAttribute("aria-describedby", this.aria.describedBy);
  }

  private applyInert(element: HTMLElement): void {
    if (this.inertState) {
      element.tabIndex = -1;
      element.setAttribute("aria-hidden", "true");
      element.setAttribute("aria-disabled", "true");
    } else {
      element.removeAttribute("aria-hidden");
      element.removeAttribute("aria-disabled");
      if (this.focusable) element.tabIndex = 0;
    }
  }

  addClass(...names: string[]): this {
    for (const name of names) {
      this.classes.add(name);
      this.container?.classList.add(name);
    }
    return this;
  }

  removeClass(...names: string[]): this {
    for (const name of names) {
      this.classes.delete(name);
      this.container?.classList.remove(name);
    }
    return this;
  }

  toggleClass(name: string, on: boolean): this {
    return on ? this.addClass(name) : this.removeClass(name);
  }

  setHint(hint: string): this {
    this.hintText = hint;
    if (this.container) {
      if (hint === "") this.container.removeAttribute("title");
      else this.container.title = hint;
    }
    return this;
  }

  get hint(): string {
    return this.hintText;
  }

  /** The i18n key of the component's text, written as the translation data attributes. */
  setKey(key: string, namespace?: string, prefix?: string): this {
    this.translation = { key, ...(namespace !== undefined ? { namespace } : {}), ...(prefix !== undefined ? { prefix } : {}) };
    if (this.container) this.writeAttributes(this.container);
    return this;
  }

  setNamespace(namespace: string): this {
    if (this.translation !== null) return this.setKey(this.translation.key, namespace, this.translation.prefix);
    return this;
  }

  get translationKey(): TranslationKey | null {
    return this.translation;
  }

  setTeachId(id: string): this {
    this.teachId = id;
    if (this.container) this.container.dataset.teachId = id;
    return this;
  }

  setAria(aria: { label?: string; labelledBy?: string; describedBy?: string }): this {
    this.aria = { ...this.aria, ...aria };
    if (this.container) this.writeAttributes(this.container);
    return this;
  }

  setDisabled(disabled: boolean): void {
    this.disabledState = disabled;
    this.container?.classList.toggle("disabled", disabled);
  }

  get disabled(): boolean {
    return this.disabledState;
  }

  setHidden(hidden: boolean): void {
    if (hidden === this.hiddenState) return;
    this.hiddenState = hidden;
    const element = this.container;
    if (element === null) return;
    if (hidden) {
      this.shownDisplay = element.style.display;
      element.style.display = "none";
    } else {
      element.style.display = this.shownDisplay;
    }
  }

  get hidden(): boolean {
    return this.hiddenState;
  }

  /** Out of the tab order and hidden from assistive technology. */
  setInert(inert: boolean): void {
    this.inertState = inert;
    if (this.container) this.applyInert(this.container);
  }

  get inert(): boolean {
    return this.inertState;
  }

  focus(): void {
    this.element().focus({ preventScroll: true });
  }

  /** Lays the component out again after its space changed. */
  resize(): void {}

  /** The element's width in pixels. */
  measuredWidth(): number {
    return this.container?.getBoundingClientRect().width ?? 0;
  }

  destroy(): void {
    this.destroyedState = true;
    this.container?.remove();
    this.container = null;
  }
}
