// "Export Version 4": the dialog with the warning that the older format
// loses features, the number of characters that format cannot hold (they
// are written as "?"), and the file saved under the plan's name as ".qzf".
import type { PlanDocument } from "../../document/plan/plan_document";
import { encodeVersion4Document } from "../../document/plan/version4_export";
import { replaceExtension } from "../../platform/core/paths";
import { notify } from "../../platform/notices";
import type { PlatformBridge } from "../../platform/platform_bridge";
import { manualHeaderIcon, openDialog } from "../../platform/ui/dialog";
import { fillIn } from "../import/import_texts";
import { exportText } from "./export_texts";
import { element } from "../../platform/ui/element";

export const VERSION4_HELP_TOPIC = "export-version4";

export interface Version4ExportParts {
  plan: PlanDocument;
  bridge: PlatformBridge;
  /** The plan's file name. */
  planName(): string;
  /** Brings the plan's view records up to date, as before saving. */
  beforeWrite(): void;
}

/** Shows the dialog; on "Export" saves the plan as version 4. */
export async function exportVersion4(parts: Version4ExportParts): Promise<void> {
  parts.beforeWrite();
  // Written before the dialog opens, so that the count it names is the count of the file.
  const { bytes, replaced } = encodeVersion4Document(parts.plan);
  const content = element("div", "export-version4-dialog");
  content.append(element("p", "export-dialog-warning export-version4-warning", exportText("version4-warning", "Warning: Export to older version is lossy. Some features may not be preserved.")));
  if (replaced > 0) {
    const english = '{0} characters cannot be written in version 4 and become "?".';
    content.append(element("p", "export-dialog-warning export-version4-replaced", fillIn(exportText("version4-replaced", english), String(replaced))));
  }
  const answer = await openDialog(exportText("version4-title", "Export Version 4"), content, ["CLOSE", "OK"], {
    texts: { OK: exportText("export", "Export"), CLOSE: exportText("cancel", "Cancel") },
    headerIcons: [manualHeaderIcon(VERSION4_HELP_TOPIC)],
  });
  if (answer !== "OK") return;
  const name = replaceExtension(parts.planName() || "plan.qzf", "qzf");
  try {
    await parts.bridge.saveFileAs("qzf", name, bytes);
  } catch (error) {
    notify("error", exportText("failed", "Export failed"), { detail: error instanceof Error ? error.message : String(error) });
  }
}
