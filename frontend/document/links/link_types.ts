// The values links are made of: endpoints and pairs, link types, anchors
// (places where links may attach, in world space) and link descriptors.
import type { Mat4 } from "../../platform/core/mat4";
import type { Vec3 } from "../../platform/core/vec3";
import type { PlanElement } from "../elements/plan_element";

/** Element id and link id; JSON {eid, lid}. */
export interface LinkEndpoint {
  eid: string;
  lid: string;
}

/** JSON {a, b}. */
export interface LinkPair {
  a: LinkEndpoint;
  b: LinkEndpoint;
}

/** Hard links are removed when their elements are deleted or dragged away from the partner; soft ones stay. */
export type LinkType = "hard" | "soft";

/** "hard" or "soft"; any other text is soft. */
export function parseLinkType(text: string): LinkType {
  return text === "hard" ? "hard" : "soft";
}

export type AnchorKind = "point" | "surface" | "line";
export type AnchorUsage = "both" | "source" | "target";

export interface LinkAnchorFields {
  position: Vec3;
  direction?: Vec3 | undefined;
  up?: Vec3 | undefined;
  hint?: string;
  priority?: number;
  sourceElement?: PlanElement | undefined;
  positionId?: string | undefined;
  kind?: AnchorKind;
  usage?: AnchorUsage;
  sourceMarker?: "off" | "source";
  linkId?: string | undefined;
}

/** A place where a link may attach. */
export class LinkAnchor {
  position: Vec3;
  direction: Vec3 | undefined;
  up: Vec3 | undefined;
  /** Names the kind of place ("path_point", "bb-corner", "face", …). */
  hint: string;
  /** Lower wins. */
  priority: number;
  sourceElement: PlanElement | undefined;
  positionId: string | undefined;
  kind: AnchorKind;
  usage: AnchorUsage;
  sourceMarker: "off" | "source";
  linkId: string | undefined;

  constructor(fields: LinkAnchorFields) {
    this.position = fields.position;
    this.direction = fields.direction;
    this.up = fields.up;
    this.hint = fields.hint ?? "";
    this.priority = fields.priority ?? 0;
    this.sourceElement = fields.sourceElement;
    this.positionId = fields.positionId;
    this.kind = fields.kind ?? "point";
    this.usage = fields.usage ?? "both";
    this.sourceMarker = fields.sourceMarker ?? "off";
    this.linkId = fields.linkId;
  }

  copy(): LinkAnchor {
    return new LinkAnchor(this);
  }

  /** The anchor mapped by a transform; direction and up are normalised again. */
  transformed(transform: Mat4): LinkAnchor {
    const anchor = this.copy();
    anchor.position = transform.applyToPoint(this.position);
    anchor.direction = this.direction && transform.applyToDirection(this.direction).normalize();
    anchor.up = this.up && transform.applyToDirection(this.up).normalize();
    return anchor;
  }
}

/** What the editor sees of one link of an element. */
export interface LinkDescriptor {
  own: LinkEndpoint;
  /** The anchor in world space. */
  anchor: LinkAnchor | undefined;
  /** The target endpoint, none when the link is open. */
  target: LinkEndpoint | undefined;
  linkType: LinkType;
}

/** Which descriptors are listed: all, only open ones, or only connected ones. */
export type OpenFilter = "any" | boolean;

export function endpointsEqual(a: LinkEndpoint | undefined, b: LinkEndpoint | undefined): boolean {
  return a === b || (a !== undefined && b !== undefined && a.eid === b.eid && a.lid === b.lid);
}

