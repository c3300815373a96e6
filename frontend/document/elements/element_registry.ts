// `ElementRegistry`: element type name -> factory, and the building of
// elements from `DocumentNode`s. Types without a factory become plain
// `PlanElement`s that keep everything they read.
import type { DocumentNode } from "../syntax/document_node";
import type { ElementContext } from "./element_context";
import { PlanElement, type ElementFactory, type FactoryMap } from "./plan_element";

export class ElementRegistry {
  private readonly factories = new Map<string, ElementFactory>();

  register(type: string, factory: ElementFactory): void {
    this.factories.set(type, factory);
  }

  factory(type: string): ElementFactory | undefined {
    return this.factories.get(type);
  }

  types(): string[] {
    return [...this.factories.keys()];
  }

  /**
   * A parent's child factories are looked at first, then this registry; without
   * them this registry first, then the parent's fallback factories.
   */
  create(
    type: string,
    context: ElementContext | undefined,
    childFactories?: FactoryMap,
    fallbackFactories?: FactoryMap,
  ): PlanElement {
    const factory =
      childFactories !== undefined
        ? (childFactories.get(type) ?? this.factories.get(type))
        : (this.factories.get(type) ?? fallbackFactories?.get(type));
    const element = factory !== undefined ? factory() : new PlanElement();
    element.context = context;
    element.type = type;
    return element;
  }

  build(
    node: DocumentNode,
    legacy: boolean,
    context: ElementContext | undefined,
    childFactories?: FactoryMap,
    fallbackFactories?: FactoryMap,
  ): PlanElement {
    const element = this.create(node._type, context, childFactories, fallbackFactories);
    element.read(node, legacy, this);
    return element;
  }
}

/** The registry of the page; the element types are registered once at start-up. */
export const elementRegistry = new ElementRegistry();
