// The module editor's small dialogs that add an element to the rail's draft:
// "New Connector" (position and angle; the id "c" + the lowest free number),
// "New Line Segment" and "New Curved Segment". Each answers the new element,
// or nothing when cancelled or when a value is not a finite number (told).
import { Vec3 } from "../../platform/core/vec3";
import { tr } from "../../platform/i18n/page_translator";
import { openDialog } from "../../platform/ui/dialog";
import { showError } from "../../platform/ui/message_dialogs";
import { Connector } from "../../track/model/connector";
import { CSeg, LSeg } from "../../track/model/track_segments";
import { nextConnectorId, type RailDraft } from "./make_drivable";

const PREFIX = "module-editor";
const t = (key: string, fallback: string) => tr(`${PREFIX}/${key}`, fallback);

interface Field {
  name: string;
  label: string;
  value: number;
  min?: number;
  max?: number;
  step?: number;
}

/** Asks for the fields' numbers; undefined when cancelled or a value is not a number in its range. */
async function askNumbers(title: string, className: string, fields: readonly Field[]): Promise<Record<string, number> | undefined> {
  const form = document.createElement("div");
  form.className = `module-editor-number-dialog ${className}`;
  const inputs = fields.map((field) => {
    const caption = document.createElement("label");
    caption.textContent = field.label;
    const input = document.createElement("input");
    input.type = "number";
    input.className = `${className}-${field.name}`;
    input.value = String(field.value);
    input.step = field.step === undefined ? "any" : String(field.step);
    if (field.min !== undefined) input.min = String(field.min);
    if (field.max !== undefined) input.max = String(field.max);
    caption.append(input);
    form.append(caption);
    return input;
  });
  if ((await openDialog(title, form, ["CLOSE", "OK"], { onOpen: () => inputs[0]?.select() })) !== "OK") return undefined;
  const values: Record<string, number> = {};
  for (const [i, field] of fields.entries()) {
    const value = inputs[i]!.value.trim() === "" ? NaN : Number(inputs[i]!.value);
    if (!Number.isFinite(value) || (field.min !== undefined && value < field.min) || (field.max !== undefined && value > field.max)) {
      await showError(t("bad-number", "{0} needs a number").replace("{0}", () => field.label.replace(/:$/, "")));
      return undefined;
    }
    values[field.name] = value;
  }
  return values;
}

/** "New Connector": a connector at the given place facing the given angle (degrees from +x in the plan). */
export async function askNewConnector(draft: RailDraft): Promise<Connector | undefined> {
  const values = await askNumbers(t("new-connector", "New Connector"), "new-connector", [
    { name: "x", label: t("x-position", "X Position:"), value: 0 },
    { name: "y", label: t("y-position", "Y Position:"), value: 0 },
    { name: "angle", label: t("angle", "Angle:"), value: 0, step: 0.01 },
  ]);
  if (values === undefined) return undefined;
  const connector = new Connector();
  connector.id = nextConnectorId(draft.connectors);
  connector.position = new Vec3(values["x"], values["y"], 0);
  const radians = (values["angle"]! * Math.PI) / 180;
  connector.direction = new Vec3(Math.cos(radians), Math.sin(radians), 0);
  return connector;
}

/** "New Line Segment": a straight track segment from the origin along +x. */
export async function askNewLineSegment(): Promise<LSeg | undefined> {
  const values = await askNumbers(t("new-line-segment", "New Line Segment"), "new-line-segment", [{ name: "length", label: t("length", "Length:"), value: 100, min: 0 }]);
  if (values === undefined) return undefined;
  const segment = new LSeg();
  segment.len = values["length"]!;
  segment.isTrack = true;
  return segment;
}

/** "New Curved Segment": a left-turning circular track segment from the origin along +x. */
export async function askNewCurvedSegment(): Promise<CSeg | undefined> {
  const values = await askNumbers(t("new-curved-segment", "New Curved Segment"), "new-curved-segment", [
    { name: "radius", label: t("radius", "Radius:"), value: 360, min: 0 },
    { name: "angle", label: t("angle", "Angle:"), value: 90, step: 0.01, max: 360 },
  ]);
  if (values === undefined) return undefined;
  const segment = new CSeg();
  segment.rad = values["radius"]!;
  segment.arc = (values["angle"]! * Math.PI) / 180;
  segment.isTrack = true;
  return segment;
}
