// Focus layers: a stack whose bottom layer is the page. Each layer remembers
// the last element focused while it was on top (outside transient elements,
// those inside `data-transient`) and, in editable text, the selection. Events
// registered for a layer fire only while it is on top. When a layer goes, the
// previous layer's element gets the focus back unless the focus moved on to
// something that stays.

export class FocusLayer {
  lastFocused: HTMLElement | null = null;
  selection: Range | null = null;
  readonly removers: (() => void)[] = [];

  constructor(
    private readonly stack: FocusLayers,
    /** The layer's own elements (a dialog); none for the page. */
    readonly root: HTMLElement | null,
  ) {}

  get isTop(): boolean {
    return this.stack.top === this;
  }

  /** Listens while this layer is on top; removed with the layer. */
  on<K extends keyof DocumentEventMap>(target: Document | Window | HTMLElement, type: K, handler: (event: DocumentEventMap[K]) => void): void {
    const listener = (event: Event) => {
      if (this.isTop) handler(event as DocumentEventMap[K]);
    };
    target.addEventListener(type, listener);
    this.removers.push(() => target.removeEventListener(type, listener));
  }
}

const isTransient = (element: Element) => element.closest("[data-transient]") !== null;

export class FocusLayers {
  private readonly layers: FocusLayer[];

  constructor(private readonly doc: Document = document) {
    this.layers = [new FocusLayer(this, null)];
    doc.addEventListener("focusin", (event) => this.remember(event.target));
  }

  get top(): FocusLayer {
    return this.layers[this.layers.length - 1]!;
  }

  get depth(): number {
    return this.layers.length;
  }

  /** The open layers, the top one first. */
  fromTop(): FocusLayer[] {
    return [...this.layers].reverse();
  }

  private remember(target: EventTarget | null): void {
    if (!(target instanceof HTMLElement) || isTransient(target)) return;
    const layer = this.top;
    layer.lastFocused = target;
    layer.selection = null;
    if (target.isContentEditable) {
      const selection = this.doc.getSelection();
      if (selection && selection.rangeCount > 0) layer.selection = selection.getRangeAt(0).cloneRange();
    }
  }

  /** Notes the selection of the focused editable element (it changes without focus events). */
  rememberSelection(): void {
    const active = this.doc.activeElement;
    if (active instanceof HTMLElement && active.isContentEditable) this.remember(active);
  }

  push(root: HTMLElement | null = null): FocusLayer {
    this.rememberSelection();
    const layer = new FocusLayer(this, root);
    this.layers.push(layer);
    return layer;
  }

  /** Removes a layer and gives the focus back to the layer below when the focus is lost, transient or inside the removed layer. */
  remove(layer: FocusLayer): void {
    const at = this.layers.indexOf(layer);
    if (at < 0) return;
    if (this.layers.length === 1) {
      console.warn("don't pop last layer");
      return;
    }
    this.layers.splice(at, 1);
    for (const remove of layer.removers.splice(0)) remove();
    if (at !== this.layers.length) return;
    const active = this.doc.activeElement;
    const lost = active === null || active === this.doc.body || !active.isConnected;
    const inRemoved = active !== null && layer.root !== null && layer.root.contains(active);
    if (!(lost || inRemoved || (active !== null && isTransient(active)))) return;
    this.restore(this.top);
  }

  private restore(layer: FocusLayer): void {
    const element = layer.lastFocused;
    if (element === null || !element.isConnected) return;
    element.focus({ preventScroll: true });
    if (layer.selection !== null) {
      const selection = this.doc.getSelection();
      selection?.removeAllRanges();
      selection?.addRange(layer.selection);
    }
  }
}

let pageLayers: FocusLayers | null = null;

/** The page's focus-layer stack, created on first use. */
export function focusLayers(): FocusLayers {
  pageLayers ??= new FocusLayers();
  return pageLayers;
}
