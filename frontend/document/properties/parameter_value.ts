// `ParameterValue`: one typed value of a `ParameterSet`, stored in documents as
// a small element whose tag names its type and whose `id` (legacy `name`)
// names the parameter. This file holds the values kept in one `value` attribute.
import { Pose } from "../../platform/core/pose";
import { Vec2 } from "../../platform/core/vec2";
import { Vec3 } from "../../platform/core/vec3";
import type { DocumentNode } from "../syntax/document_node";
import {
  formatColor,
  formatNumber,
  formatPose,
  formatVec2,
  formatVec3,
  parseColor,
  parseNumberOrZero,
  parsePose,
  parseVec2,
  parseVec3,
  type Rgba,
} from "../syntax/attribute_texts";
import { PlanElement, type WriteOptions } from "../elements/plan_element";

export abstract class ParameterValue extends PlanElement {
  override hasModelId(): boolean {
    return false;
  }
}

/** Text form of a value kept in the `value` attribute. */
interface ValueCodec<T> {
  initial(): T;
  parse(text: string, legacy: boolean): T;
  format(value: T, legacy: boolean): string;
  copy(value: T): T;
}

const same = <T>(value: T): T => value;

abstract class CodedValue<T> extends ParameterValue {
  declare value: T;

  protected abstract codec(): ValueCodec<T>;

  protected override resetState(): void {
    super.resetState();
    this.value = this.codec().initial();
  }

  protected override applyAttribute(name: string, text: string, legacy: boolean): boolean {
    if (name !== "value") return false;
    this.value = this.codec().parse(text, legacy);
    return true;
  }

  protected override ownAttribute(name: string): string | undefined {
    return name === "value" ? this.codec().format(this.value, false) : undefined;
  }

  protected override writeAttributes(node: DocumentNode, legacy: boolean, _options: WriteOptions): void {
    node["value"] = this.codec().format(this.value, legacy);
  }

  override assignFrom(source: PlanElement): void {
    super.assignFrom(source);
    this.value = this.codec().copy((source as CodedValue<T>).value);
  }
}

function integerOrZero(text: string): number {
  const value = Number.parseInt(text, 10);
  return Number.isNaN(value) ? 0 : value;
}

const BOOL: ValueCodec<boolean> = {
  initial: () => false,
  parse: (text) => text === "true",
  format: (value) => (value ? "true" : "false"),
  copy: same,
};
const INT: ValueCodec<number> = {
  initial: () => 0,
  parse: integerOrZero,
  format: (value) => formatNumber(Math.round(value)),
  copy: same,
};
const FLOAT: ValueCodec<number> = {
  initial: () => 0,
  parse: (text) => parseNumberOrZero(text),
  format: (value) => formatNumber(value),
  copy: same,
};
const TEXT: ValueCodec<string> = { initial: () => "", parse: same, format: same, copy: same };
const VEC2: ValueCodec<Vec2> = {
  initial: () => new Vec2(),
  parse: (text) => parseVec2(text),
  format: (value) => formatVec2(value),
  copy: same,
};
const VEC3: ValueCodec<Vec3> = {
  initial: () => new Vec3(),
  parse: (text, legacy) => parseVec3(text, legacy),
  format: (value, legacy) => formatVec3(value, legacy),
  copy: same,
};
const POSE: ValueCodec<Pose> = {
  initial: () => new Pose(),
  parse: (text, legacy) => parsePose(text, legacy),
  format: (value, legacy) => formatPose(value, legacy),
  copy: same,
};
const OPAQUE_BLACK: Rgba = { r: 0, g: 0, b: 0, a: 1 };
const COLOR: ValueCodec<Rgba> = {
  initial: () => ({ ...OPAQUE_BLACK }),
  parse: (text) => parseColor(text) ?? { ...OPAQUE_BLACK },
  format: (value) => formatColor(value, "always"),
  copy: (value) => ({ ...value }),
};

export class BoolValue extends CodedValue<boolean> {
  override type = "b";
  protected codec() {
    return BOOL;
  }
}

export class IntValue extends CodedValue<number> {
  override type = "i";
  protected codec() {
    return INT;
  }
}

export class FloatValue extends CodedValue<number> {
  override type = "f";
  protected codec() {
    return FLOAT;
  }
}

export class StringValue extends CodedValue<string> {
  override type = "s";
  protected codec() {
    return TEXT;
  }
}

export class RefValue extends CodedValue<string> {
  override type = "ref";
  protected codec() {
    return TEXT;
  }
}

export class TextureValue extends CodedValue<string> {
  override type = "texture";
  protected codec() {
    return TEXT;
  }
}

export class Vec2Value extends CodedValue<Vec2> {
  override type = "v2";
  protected codec() {
    return VEC2;
  }
}

export class Vec3Value extends CodedValue<Vec3> {
  override type = "v3";
  protected codec() {
    return VEC3;
  }
}

export class PoseValue extends CodedValue<Pose> {
  override type = "pose";
  protected codec() {
    return POSE;
  }
}

export class ColorValue extends CodedValue<Rgba> {
  override type = "color";
  protected codec() {
    return COLOR;
  }
}

/** A pose bound to a link of another element. */
export interface LinkedPose {
  pose: Pose | undefined;
  elementId: string | undefined;
  linkId: string | undefined;
}

export class LinkedPoseValue extends ParameterValue {
  override type = "linkedPose";
  declare value: LinkedPose;

  protected override resetState(): void {
    super.resetState();
    this.value = { pose: undefined, elementId: undefined, linkId: undefined };
  }

  protected override applyAttribute(name: string, text: string, legacy: boolean): boolean {
    if (name === "value") this.value.pose = text === "" ? undefined : parsePose(text, legacy);
    else if (name === "elementId") this.value.elementId = text === "" ? undefined : text;
    else if (name === "linkId") this.value.linkId = text === "" ? undefined : text;
    else return false;
    return true;
  }

  protected override writeAttributes(node: DocumentNode, legacy: boolean): void {
    if (this.value.pose !== undefined) node["value"] = formatPose(this.value.pose, legacy);
    if (this.value.elementId) node["elementId"] = this.value.elementId;
    if (this.value.linkId) node["linkId"] = this.value.linkId;
  }

  override assignFrom(source: PlanElement): void {
    super.assignFrom(source);
    this.value = { ...(source as LinkedPoseValue).value };
  }
}
