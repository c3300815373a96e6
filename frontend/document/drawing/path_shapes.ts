// Path-shape families: named outline generators a `Path` can follow. The
// families themselves come with the parametric geometry and register here.
import type { Vec2 } from "../../platform/core/vec2";

export type PathShapeValue = number | boolean | string;

export interface PathShapeParameter {
  name: string;
  type: "f" | "b" | "s";
  /** Choices of a text parameter. */
  options?: readonly string[];
  /** Whether the value is a length (scaled with the path). */
  length?: boolean;
}

export interface PathShapeFamily {
  id: string;
  icon: string;
  parameters: readonly PathShapeParameter[];
  /** Default values for a box. */
  defaults(width: number, height: number): Record<string, PathShapeValue>;
  /** Outline loops for a box whose bottom centre is the origin. */
  outline(width: number, height: number, values: Readonly<Record<string, PathShapeValue>>): { points: Vec2[]; closed: boolean }[];
  /** The values of the left-right mirrored shape; none when the family cannot mirror. */
  mirrorRemap?(values: Readonly<Record<string, PathShapeValue>>): Record<string, PathShapeValue>;
}

export class PathShapeRegistry {
  private readonly families = new Map<string, PathShapeFamily>();

  register(family: PathShapeFamily): void {
    this.families.set(family.id, family);
  }

  get(id: string): PathShapeFamily | undefined {
    return this.families.get(id);
  }

  all(): PathShapeFamily[] {
    return [...this.families.values()];
  }
}

/** The families of the page, filled by the parametric geometry at start-up. */
export const pathShapes = new PathShapeRegistry();
