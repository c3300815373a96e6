// "Workplane editor" (Edit > "Edit Workplane…", command "setWorkPlane"): edits
// a copy of the work plane through a horizontal height, or under "Advanced"
// through origin and normal (or azimuth and elevation), three points, or the
// plane's equation. After each edit every other section's fields are filled
// from the plane; OK answers the plane, Close and an invalid plane nothing.
import { CollapsibleSection } from "../../io/widgets/collapsible_section";
import { NumberInput } from "../../io/widgets/number_input";
import { VectorInput } from "./inputs/vector_input";
import type { Plane3 } from "../../platform/core/geometry3";
import type { Vec3 } from "../../platform/core/vec3";
import { tr } from "../../platform/i18n/page_translator";
import { manualHeaderIcon, openDialog } from "../../platform/ui/dialog";
import { element } from "../../platform/ui/element";
import {
  equationText,
  fromWorkPlane,
  horizontalPlane,
  isHorizontal,
  normalOfAngles,
  planeFields,
  planeOfPoints,
  planeThrough,
  toWorkPlane,
  type EditedPlane,
} from "./work_plane_fields";

export const WORKPLANE_NAMESPACE = "workplane-editor";
export const WORKPLANE_MANUAL_PAGE = "work-plane-and-coordinates";
const LENGTH_UNIT = "mm";

const t = (key: string, text: string) => tr(key, text, WORKPLANE_NAMESPACE);

type Section = "horizontal" | "origin" | "points" | "equation";

function labelled(key: string, text: string, control: HTMLElement): HTMLElement {
  const row = element("label", "workplane-row");
  row.append(element("span", "workplane-label", t(key, text)), control);
  return row;
}

/** The editor's form over a copy of the plane; `plane()` answers the edited plane. */
export function workplaneForm(start: Plane3): { element: HTMLElement; plane(): EditedPlane } {
  let plane: EditedPlane = fromWorkPlane(start);
  const edit = (section: Section, next: EditedPlane) => {
    plane = next;
    fill(section);
  };

  const height = new NumberInput({ value: 0, decimals: 3, unit: LENGTH_UNIT, onChange: (value) => edit("horizontal", horizontalPlane(value)) });
  height.input.dataset.field = "height";
  const notHorizontal = element("div", "workplane-warning", t("not-horizontal", "The current plane is not horizontal"));

  const origin = new VectorInput({ name: "origin", frame: "world", onChange: () => edit("origin", planeThrough(origin.value, normal.value)) });
  const normal = new VectorInput({ name: "normal", quantity: "scalar", onChange: () => edit("origin", planeThrough(origin.value, normal.value)) });
  const byAngles = () => edit("origin", planeThrough(origin.value, normalOfAngles(azimuth.value, elevation.value)));
  const azimuth = new NumberInput({ value: 0, decimals: 2, unit: "°", onChange: byAngles });
  azimuth.input.dataset.field = "azimuth";
  const elevation = new NumberInput({ value: 90, decimals: 2, minimum: -90, maximum: 90, unit: "°", onChange: byAngles });
  elevation.input.dataset.field = "elevation";

  const byPoints = () => edit("points", planeOfPoints(a.value, b.value, c.value));
  const a = new VectorInput({ name: "a", frame: "world", onChange: byPoints });
  const b = new VectorInput({ name: "b", frame: "world", onChange: byPoints });
  const c = new VectorInput({ name: "c", frame: "world", onChange: byPoints });

  // A zero vector names no direction: the plane stays as it was.
  const byEquation = (n: Vec3, d: number) => n.length() > 0 && edit("equation", { normal: n.normalize(), d });
  const equationNormal = new VectorInput({ name: "n", quantity: "scalar", onChange: (n) => byEquation(n, offset.value) });
  const offset = new NumberInput({ value: 0, decimals: 3, unit: LENGTH_UNIT, onChange: (d) => byEquation(equationNormal.value, d) });
  offset.input.dataset.field = "offset";
  const equation = element("div", "workplane-equation");

  const fill = (edited: Section | undefined) => {
    equation.textContent = equationText(plane, t("invalid", "invalid"));
    notHorizontal.hidden = plane === undefined || isHorizontal(plane);
    if (plane === undefined) return;
    const fields = planeFields(plane);
    if (edited !== "horizontal" && fields.height !== undefined) height.set(fields.height);
    if (edited !== "origin") {
      origin.set(fields.origin);
      normal.set(fields.normal);
      azimuth.set(fields.azimuthDeg);
      elevation.set(fields.elevationDeg);
    }
    if (edited !== "points") {
      a.set(fields.a);
      b.set(fields.b);
      c.set(fields.c);
    }
    if (edited !== "equation") {
      equationNormal.set(fields.normal);
      offset.set(fields.d);
    }
  };

  const section = (key: string, text: string, id: string, open: boolean, content: HTMLElement[]) => {
    const part = new CollapsibleSection(t(key, text), { id: `workplane-${id}`, open });
    part.body.append(...content);
    return part.element;
  };
  const equationRow = element("div", "workplane-row workplane-equation-vector");
  equationRow.append(element("span", "workplane-label", t("equation-n", "n")), equationNormal.element, element("span", "workplane-equation-tail", t("equation-tail", "+ d = 0")));

  const form = element("div", "workplane-editor");
  form.append(
    section("horizontal", "Horizontal", "horizontal", true, [labelled("height", "Height", height.element), notHorizontal]),
    section("advanced", "Advanced", "advanced", false, [
      section("origin-normal", "Origin and Normal", "origin-normal", true, [
        labelled("origin", "Origin", origin.element),
        labelled("normal", "Normal", normal.element),
        labelled("azimuth", "Azimuth", azimuth.element),
        labelled("elevation", "Elevation", elevation.element),
      ]),
      section("three-points", "Three Points", "three-points", true, [labelled("point-a", "A", a.element), labelled("point-b", "B", b.element), labelled("point-c", "C", c.element)]),
      section("equation", "Equation", "equation", true, [equationRow, labelled("offset", "Offset d", offset.element), equation]),
    ]),
  );
  fill(undefined);
  return { element: form, plane: () => plane };
}

/** Opens the editor over the work plane; answers the edited plane on OK, nothing on Close or for an invalid plane. */
export async function editWorkPlane(start: Plane3): Promise<Plane3 | undefined> {
  const form = workplaneForm(start);
  const result = await openDialog(t("title", "Workplane editor"), form.element, ["CLOSE", "OK"], {
    headerIcons: [manualHeaderIcon(WORKPLANE_MANUAL_PAGE)],
  });
  const plane = form.plane();
  return result === "OK" && plane !== undefined ? toWorkPlane(plane) : undefined;
}

/** What the command needs of the editor. */
export interface WorkPlaneHolder {
  workPlaneValue: Plane3;
  requestRedraw(): void;
}

/** The command "setWorkPlane": edits the editor's work plane, which OK replaces. */
export async function editWorkPlaneOf(editor: WorkPlaneHolder): Promise<void> {
  const plane = await editWorkPlane(editor.workPlaneValue);
  if (plane === undefined) return;
  editor.workPlaneValue = plane;
  editor.requestRedraw();
}
