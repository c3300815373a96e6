// `Container`: a component holding child components in order, laid out
// horizontally, vertically or not at all, with an optional fixed size and
// edges the user can drag to resize it (never below 10 px).
import { UIComponent } from "./component";

export type Orientation = "none" | "horizontal" | "vertical";
export type ResizeEdge = "right" | "left" | "bottom" | "top" | "corner";

export const MIN_RESIZED_SIZE = 10;

const ORIENTATION_CLASS: Readonly<Record<Orientation, string | null>> = {
  none: null,
  horizontal: "left-content-right",
  vertical: "top-content-bottom",
};

export interface ContainerOptions {
  orientation?: Orientation;
  width?: number;
  height?: number;
  resizable?: ResizeEdge[];
}

export class Container extends UIComponent {
  readonly children: UIComponent[];
  orientation: Orientation;
  fixedWidth: number | undefined;
  fixedHeight: number | undefined;
  resizableEdges: ResizeEdge[];

  constructor(children: UIComponent[] = [], options: ContainerOptions = {}) {
    super();
    this.children = [...children];
    this.orientation = options.orientation ?? "none";
    this.fixedWidth = options.width;
    this.fixedHeight = options.height;
    this.resizableEdges = options.resizable ?? [];
  }

  protected override createContainer(): HTMLElement {
    const element = super.createContainer();
    const orientationClass = ORIENTATION_CLASS[this.orientation];
    if (orientationClass !== null) element.classList.add(orientationClass);
    this.applySize(element);
    for (const child of this.children) element.append(child.element());
    for (const edge of this.resizableEdges) element.append(this.resizer(edge));
    if (this.resizableEdges.length > 0) element.classList.add("fp-resizable");
    return element;
  }

  private applySize(element: HTMLElement): void {
    if (this.fixedWidth !== undefined) element.style.width = `${this.fixedWidth}px`;
    if (this.fixedHeight !== undefined) element.style.height = `${this.fixedHeight}px`;
  }

  add(...components: UIComponent[]): void {
    for (const component of components) {
      this.children.push(component);
      if (this.isCreated) this.element().insertBefore(component.element(), this.element().querySelector(":scope > .fp-resizer"));
    }
  }

  remove(component: UIComponent): void {
    const at = this.children.indexOf(component);
    if (at < 0) return;
    this.children.splice(at, 1);
    if (component.isCreated) component.element().remove();
  }

  /** A drag strip: 5 px along an edge, or a 10 px corner. */
  private resizer(edge: ResizeEdge): HTMLElement {
    const strip = document.createElement("div");
    strip.className = `fp-resizer fp-resizer-${edge}`;
    strip.dataset.edge = edge;
    strip.style.cursor = edge === "corner" ? "nwse-resize" : edge === "left" || edge === "right" ? "ew-resize" : "ns-resize";
    strip.addEventListener("pointerdown", (event) => this.startResize(event, edge));
    return strip;
  }

  private startResize(event: PointerEvent, edge: ResizeEdge): void {
    event.preventDefault();
    const element = this.element();
    const start = { x: event.clientX, y: event.clientY };
    const rect = element.getBoundingClientRect();
    const startSize = { width: this.fixedWidth ?? rect.width, height: this.fixedHeight ?? rect.height };
    const move = (moved: PointerEvent) => {
      const dx = moved.clientX - start.x;
      const dy = moved.clientY - start.y;
      if (edge === "right" || edge === "corner") this.fixedWidth = Math.max(MIN_RESIZED_SIZE, startSize.width + dx);
      if (edge === "left") this.fixedWidth = Math.max(MIN_RESIZED_SIZE, startSize.width - dx);
      if (edge === "bottom" || edge === "corner") this.fixedHeight = Math.max(MIN_RESIZED_SIZE, startSize.height + dy);
      if (edge === "top") this.fixedHeight = Math.max(MIN_RESIZED_SIZE, startSize.height - dy);
      this.applySize(element);
      this.resize();
    };
    const stop = () => {
      window.removeEventListener("pointermove", move);
      window.removeEventListener("pointerup", stop);
      window.removeEventListener("pointercancel", stop);
    };
    window.addEventListener("pointermove", move);
    window.addEventListener("pointerup", stop);
    window.addEventListener("pointercancel", stop);
  }

  override setDisabled(disabled: boolean): void {
    super.setDisabled(disabled);
    for (const child of this.children) child.setDisabled(disabled);
  }

  override setInert(inert: boolean): void {
    super.setInert(inert);
    for (const child of this.children) child.setInert(inert);
  }

  override resize(): void {
    for (const child of this.children) child.resize();
  }

  /** The fixed width, else the children's widths summed (horizontal) or their widest (otherwise). */
  override measuredWidth(): number {
    if (this.fixedWidth !== undefined) return this.fixedWidth;
    const widths = this.children.map((child) => child.measuredWidth());
    if (this.orientation === "horizontal") return widths.reduce((sum, width) => sum + width, 0);
    return widths.reduce((widest, width) => Math.max(widest, width), 0);
  }

  override destroy(): void {
    for (const child of this.children) child.destroy();
    super.destroy();
  }
}

export function verticalContainer(...children: UIComponent[]): Container {
  return new Container(children, { orientation: "vertical" });
}

export function horizontalContainer(...children: UIComponent[]): Container {
  return new Container(children, { orientation: "horizontal" });
}
