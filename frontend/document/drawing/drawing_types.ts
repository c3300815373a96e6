// The drawing and annotation types with their families, for the table of
// registered element types.
import type { ElementFactory } from "../elements/plan_element";
import { Compass } from "./compass";
import { DimensionLine } from "./dimension_line";
import { Guideline } from "./guideline";
import { Image2d } from "./image2d";
import { ConnectorLine, PathElement } from "./path_element";
import { PolygonElement } from "./polygon_element";
import { ShapeElement } from "./shape_element";
import { TextElement } from "./text_element";
import { TextRect } from "./text_rect";

export const DRAWING_TYPES: readonly { type: string; family: "P" | "X" | "R"; factory: ElementFactory }[] = [
  { type: "Guideline", family: "P", factory: () => new Guideline() },
  { type: "Text", family: "X", factory: () => new TextElement() },
  { type: "Image2d", family: "X", factory: () => new Image2d() },
  { type: "Polygon", family: "X", factory: () => new PolygonElement() },
  { type: "Path", family: "R", factory: () => new PathElement() },
  { type: "ConnectorLine", family: "R", factory: () => new ConnectorLine() },
  { type: "Shape", family: "R", factory: () => new ShapeElement() },
  { type: "TextRect", family: "R", factory: () => new TextRect() },
  { type: "Compass", family: "R", factory: () => new Compass() },
  { type: "DimensionLine", family: "R", factory: () => new DimensionLine() },
];
