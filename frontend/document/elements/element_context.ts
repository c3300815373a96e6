// `ElementContext`: what an element sees of the document it belongs to.
import type { PlanElement } from "./plan_element";

export interface ElementContext {
  /** The element of the same document with that id, or none. */
  findElement(id: string): PlanElement | undefined;
  /** Writes one of the plan's properties ("northAngle", "minTrackRadius", …). */
  setPlanProperty(name: string, value: unknown): void;
  getPlanProperty(name: string): unknown;
  /** Records a "modify" change for the element. */
  replaceElement(element: PlanElement): void;
  /** Shared services and values: "modules", "textureManager", "render3dText", "northAngle", "position", "heightAsl", "layerShown". */
  readonly data: Map<string, unknown>;
  /** The plan's model scale N (1:N); 1 when unset. */
  readonly scale: number;
  /** Size factor of annotations; 1 when unset. */
  readonly annotationScale: number;
  /** The text of the page language for an i18n key, else the English fallback. */
  translate(key: string, fallback: string): string;
}

export interface ElementContextOptions {
  findElement?: (id: string) => PlanElement | undefined;
  setPlanProperty?: (name: string, value: unknown) => void;
  getPlanProperty?: (name: string) => unknown;
  replaceElement?: (element: PlanElement) => void;
  data?: Map<string, unknown>;
  scale?: number;
  annotationScale?: number;
  translate?: (key: string, fallback: string) => string;
}

/** A context from the parts a document supplies; what it leaves out does nothing or answers none. */
export function createElementContext(options: ElementContextOptions = {}): ElementContext {
  const properties = new Map<string, unknown>();
  return {
    findElement: options.findElement ?? (() => undefined),
    setPlanProperty: options.setPlanProperty ?? ((name, value) => properties.set(name, value)),
    getPlanProperty: options.getPlanProperty ?? ((name) => properties.get(name)),
    replaceElement: options.replaceElement ?? (() => undefined),
    data: options.data ?? new Map(),
    scale: options.scale !== undefined && options.scale > 0 ? options.scale : 1,
    annotationScale: options.annotationScale !== undefined && options.annotationScale > 0 ? options.annotationScale : 1,
    translate: options.translate ?? ((_, fallback) => fallback),
  };
}

/** The context of elements read from libraries: only the data entry "modules". */
export function libraryContext(modules: unknown): ElementContext {
  return createElementContext({ data: new Map([["modules", modules]]) });
}
