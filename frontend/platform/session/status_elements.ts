// The small status elements of a window's session: the file name (a click
// renames the plan when that is possible), the saved state, the flash of the
// backup label after every backup, and the release tag of alpha and beta
// builds.
import { tr } from "../i18n/page_translator";
import type { SettingsRegistry } from "../settings/settings_registry";
import { UIComponent } from "../ui/component";
import { TextLabel } from "../ui/controls";
import { IconButton } from "../ui/icon_button";
import { iconSvg, ICON_PATHS } from "../ui/icons";
import { showToast } from "../ui/toasts";
import type { DocumentSession } from "./document_session";

export const BACKUP_FLASH_MS = 2000;

/** The name shown; renamable documents get the class "renamable" and a rename icon. */
export class FileNameLabel extends UIComponent {
  constructor(
    private readonly session: DocumentSession,
    private readonly rename: () => void,
  ) {
    super();
    session.onChange(() => this.refresh());
  }

  protected override createContainer(): HTMLElement {
    const element = document.createElement("span");
    element.className = "status-file-name";
    const name = document.createElement("span");
    name.className = "status-file-name-text";
    name.textContent = this.session.nameShown;
    element.append(name);
    if (this.session.canRename) {
      element.classList.add("renamable");
      element.title = tr("statusbar/rename/hint", "Click to rename the plan");
      element.append(iconSvg(ICON_PATHS.rename, { width: 12, height: 12, strokeWidth: 8 }));
      element.addEventListener("click", () => this.rename());
    }
    return element;
  }
}

/** "Unsaved changes" (class "modified") or "Saved" (class "saved"). */
export class SavedStateLabel extends TextLabel {
  constructor(private readonly session: DocumentSession) {
    super();
    this.addClass("status-saved-state");
    this.show();
    session.onChange(() => this.show());
  }

  private show(): void {
    const modified = this.session.isModified;
    this.toggleClass("modified", modified).toggleClass("saved", !modified);
    this.setKey(modified ? "statusbar/save/unsaved" : "statusbar/save/saved");
    this.setText(modified ? tr("statusbar/save/unsaved", "Unsaved changes") : tr("statusbar/save/saved", "Saved"));
  }
}

/** "Backup", with the class "active" for 2,000 ms after every backup (a new backup starts the time again). */
export class BackupFlash extends TextLabel {
  private timer: ReturnType<typeof setTimeout> | undefined;

  constructor() {
    super(tr("statusbar/backup/label", "Backup"));
    this.addClass("status-backup").setKey("statusbar/backup/label");
  }

  flash(): void {
    clearTimeout(this.timer);
    this.addClass("active");
    this.timer = setTimeout(() => this.removeClass("active"), BACKUP_FLASH_MS);
  }
}

const RELEASE_INFO = "Alpha versions are experimental; beta versions are preview releases with fewer known issues.";

/** "Alpha version" or "Beta version" with its info button, shown while the release channel is alpha or beta. */
export class ReleaseTag extends UIComponent {
  constructor(private readonly settings: SettingsRegistry) {
    super();
    settings.addListener(() => this.refresh());
  }

  private channel(): string {
    return this.settings.isRegisteredAs("updates.releaseChannel", "SINGLESELECT") ? this.settings.getSingleSelect("updates.releaseChannel") : "stable";
  }

  protected override createContainer(): HTMLElement {
    const element = document.createElement("span");
    element.className = "release-tag";
    const channel = this.channel();
    if (channel !== "alpha" && channel !== "beta") {
      element.style.display = "none";
      return element;
    }
    const label = new TextLabel(channel === "alpha" ? tr("alpha-version-tag", "Alpha version") : tr("beta-version-tag", "Beta version"));
    label.setKey(channel === "alpha" ? "alpha-version-tag" : "beta-version-tag");
    const info = new IconButton({
      icon: ICON_PATHS.info,
      hint: tr("release-tag/info-hint", "Alpha/Beta info"),
      action: () => showToast("info", tr("release-tag/info-text", RELEASE_INFO)),
    });
    element.append(label.element(), info.element());
    return element;
  }
}

/** The session's elements in a row, for the frame's status bar. */
export class SessionStatus extends UIComponent {
  readonly fileName: FileNameLabel;
  readonly savedState: SavedStateLabel;
  readonly backup = new BackupFlash();
  readonly releaseTag: ReleaseTag;

  constructor(session: DocumentSession, settings: SettingsRegistry, rename: () => void) {
    super();
    this.fileName = new FileNameLabel(session, rename);
    this.savedState = new SavedStateLabel(session);
    this.releaseTag = new ReleaseTag(settings);
  }

  protected override createContainer(): HTMLElement {
    const element = document.createElement("div");
    element.className = "session-status";
    element.append(this.fileName.element(), this.savedState.element(), this.backup.element(), this.releaseTag.element());
    return element;
  }
}
