// Single-element editor providers: each offers a mode (or none) for an
// element; the offered modes are sorted by priority, non-fallback before
// fallback and registration order, repeated names dropped, and fallback
// modes shown only when nothing else is offered.
import type { PlanElement } from "../../document/elements/plan_element";
import type { EditorMode } from "./editor_mode";

export type SingleElementEditorProvider = (element: PlanElement) => EditorMode | undefined;

export interface ProviderOptions {
  priority?: number;
  fallback?: boolean;
}

interface Registration {
  provider: SingleElementEditorProvider;
  priority: number;
  fallback: boolean;
  order: number;
}

export class SingleElementEditors {
  private readonly registrations: Registration[] = [];
  private counter = 0;

  constructor(private readonly log: (message: string, error: unknown) => void = (message, error) => console.error(message, error)) {}

  /** Answers the remover. */
  register(provider: SingleElementEditorProvider, options: ProviderOptions = {}): () => void {
    const registration = { provider, priority: options.priority ?? 0, fallback: options.fallback ?? false, order: this.counter++ };
    this.registrations.push(registration);
    return () => {
      const at = this.registrations.indexOf(registration);
      if (at >= 0) this.registrations.splice(at, 1);
    };
  }

  /** The modes offered for the element, in the order they are shown. */
  offeredModes(element: PlanElement): EditorMode[] {
    const offered: { mode: EditorMode; registration: Registration }[] = [];
    for (const registration of this.registrations) {
      try {
        const mode = registration.provider(element);
        if (mode !== undefined) offered.push({ mode, registration });
      } catch (error) {
        this.log("Single-element editor provider failed", error);
      }
    }
    offered.sort(
      (a, b) =>
        b.registration.priority - a.registration.priority ||
        Number(a.registration.fallback) - Number(b.registration.fallback) ||
        a.registration.order - b.registration.order,
    );
    const names = new Set<string>();
    const unique = offered.filter(({ mode }) => {
      if (names.has(mode.name)) return false;
      names.add(mode.name);
      return true;
    });
    const primary = unique.filter(({ registration }) => !registration.fallback);
    return (primary.length > 0 ? primary : unique).map(({ mode }) => mode);
  }
}
