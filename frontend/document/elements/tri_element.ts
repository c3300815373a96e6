// `Tri`: one triangle in the element frame, with a colour (the line colour,
// else the fill colour) or a texture with corner coordinates. A transformed
// copy moves the corners into the plan frame and resets the pose; a mirror
// swaps b and c so that the face keeps pointing the same side.
import { Vec2 } from "../../platform/core/vec2";
import { Vec3 } from "../../platform/core/vec3";
import type { Mat4 } from "../../platform/core/mat4";
import { Pose } from "../../platform/core/pose";
import { formatVec2, formatVec3, parseVec2, parseVec3 } from "../syntax/attribute_texts";
import type { DocumentNode } from "../syntax/document_node";
import type { PlanElement, WriteOptions } from "./plan_element";
import { linearDeterminant, poseMatrix } from "./pose_matrix";
import { PositionedElement, type ScalingMode } from "./positioned_element";

const CORNERS = ["a", "b", "c"] as const;
const UVS = ["auv", "buv", "cuv"] as const;

export class TriElement extends PositionedElement {
  override type = "Tri";
  declare corners: [Vec3, Vec3, Vec3];
  declare uvs: [Vec2, Vec2, Vec2];
  declare texture: string;

  protected override resetState(): void {
    super.resetState();
    this.corners = [new Vec3(), new Vec3(), new Vec3()];
    this.uvs = [new Vec2(), new Vec2(), new Vec2()];
    this.texture = "";
  }

  protected override applyAttribute(name: string, text: string, legacy: boolean): boolean {
    const corner = CORNERS.indexOf(name as (typeof CORNERS)[number]);
    if (corner >= 0) {
      this.corners[corner] = parseVec3(text, legacy);
      return true;
    }
    const uv = UVS.indexOf(name as (typeof UVS)[number]);
    if (uv >= 0) {
      this.uvs[uv] = parseVec2(text);
      return true;
    }
    if (name === "tex") {
      this.texture = text;
      return true;
    }
    // Read and ignored.
    if (name === "trans") return true;
    return super.applyAttribute(name, text, legacy);
  }

  protected override writeAttributes(node: DocumentNode, legacy: boolean, options: WriteOptions): void {
    super.writeAttributes(node, legacy, options);
    CORNERS.forEach((name, i) => (node[name] = formatVec3(this.corners[i], legacy)));
    if (this.texture !== "") {
      node["tex"] = this.texture;
      UVS.forEach((name, i) => (node[name] = formatVec2(this.uvs[i])));
    }
  }

  override assignFrom(source: PlanElement): void {
    if (!(source instanceof TriElement)) throw new Error("assignFrom must be instance of TriElement");
    super.assignFrom(source);
    this.corners = [...source.corners];
    this.uvs = [...source.uvs];
    this.texture = source.texture;
  }

  override scalingMode(): ScalingMode {
    return "non-uniform";
  }

  /** The corners go into the copy's frame through its whole transform; the pose is reset. */
  override transformedCopy(transform: Mat4): PositionedElement | undefined {
    const copy = this.clone() as TriElement;
    const whole = transform.multiply(poseMatrix(this.pose));
    const [a, b, c] = this.corners.map((p) => whole.applyToPoint(p)) as [Vec3, Vec3, Vec3];
    if (linearDeterminant(whole) < 0) {
      copy.corners = [a, c, b];
      copy.uvs = [this.uvs[0], this.uvs[2], this.uvs[1]];
    } else copy.corners = [a, b, c];
    copy.setPoseParts(new Pose());
    copy.dropCachedDrawings();
    return copy;
  }
}
