// The element conversions between plans of version 4 and earlier and the
// current form. Reading an old plan turns its single-line texts into text
// boxes and its `PlanProperties` into the plan's `Properties`, descending into
// children; the version-4 export turns copies of the plan's elements back.
// Old buildings, trees and poles, and their parametric successors, belong to
// the object layer: reading and the export hand them to the conversions it
// passes in; without those they are read and written as they are.
import { GroupElement } from "../elements/group_element";
import { PlanElement } from "../elements/plan_element";
import { attributeNames, attributeText, nodeItems, type DocumentNode } from "../syntax/document_node";
import { textFromTextRect, textRectFromText } from "../drawing/legacy_text";
import { TextElement } from "../drawing/text_element";
import { TextRect } from "../drawing/text_rect";
import type { MeasuringDevice } from "../richtext/text_metrics";
import { LEGACY_PROPERTIES_TYPE, legacyPropertiesNode, propertiesFromLegacy } from "./legacy_properties";
import { Properties } from "./properties";

/** A conversion of element types built above this folder; answers the element itself when it has none. */
export type ElementConversion = (element: PlanElement, scale: number) => PlanElement;

export interface FromLegacyOptions {
  /** Measures the text boxes made from old texts. */
  device: MeasuringDevice;
  /** The object layer's conversions of old buildings, trees and poles. */
  convertType?: ElementConversion | undefined;
}

/** An element of an old plan in its current form, at the plan's conversion scale; children are converted too. */
export function fromLegacyElement(element: PlanElement, scale: number, options: FromLegacyOptions): PlanElement {
  if (element instanceof TextElement) return textRectFromText(element, options.device);
  if (element.type === LEGACY_PROPERTIES_TYPE) {
    const properties = propertiesFromLegacy(element.toNode(true), scale);
    properties.id = element.id;
    properties.context = element.context;
    return properties;
  }
  const converted = options.convertType?.(element, scale) ?? element;
  if (converted !== element || element.children === undefined) return converted;
  element.children = element.children.map((child) => {
    const next = fromLegacyElement(child, scale, options);
    next.parent = element;
    return next;
  });
  return element;
}

/**
 * A copy of an element in the form of version 4, at the plan's scale: text
 * boxes become single-line texts (measured by the device), groups convert their children, the
 * `Properties` become `PlanProperties`, the object layer's types what `convertType` makes of
 * them (a new element); anything else is an unchanged copy.
 * The source element is never changed.
 */
export function toLegacyElement(element: PlanElement, scale: number, device: MeasuringDevice, convertType?: ElementConversion): PlanElement {
  if (element instanceof TextRect) return textFromTextRect(element, device);
  if (element instanceof Properties) {
    const converted = keptElement(legacyPropertiesNode(element, scale));
    converted.id = element.id;
    converted.context = element.context;
    return converted;
  }
  const converted = convertType?.(element, scale) ?? element;
  if (converted !== element) return converted;
  if (!(element instanceof GroupElement)) return element.clone();
  const group = element.clone();
  group.children = (element.children ?? []).map((child) => {
    const converted = toLegacyElement(child, scale, device, convertType);
    converted.parent = group;
    return converted;
  });
  return group;
}

/** An element that keeps a node's attributes and children as they are (the old settings have no classes of their own). */
function keptElement(node: DocumentNode): PlanElement {
  const element = new PlanElement();
  element.type = node._type;
  element.id = "";
  for (const name of attributeNames(node)) element.setAttribute(name, attributeText(node, name)!);
  const items = nodeItems(node);
  if (items.length > 0) element.addChildren(items.map(keptElement));
  return element;
}
