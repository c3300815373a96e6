// The account dialogs: sign-in, account creation and password reset, each
// showing the reason message of a failed request and staying open after a
// failure, and the messages of the account reasons.
import { tr } from "../i18n/page_translator";
import { notify } from "../notices";
import { closeTopDialog, openDialog } from "../ui/dialog";
import { element } from "../ui/element";
import type { AccountAnswer, ServerClient } from "./server_client";

export const MIN_PASSWORD_LENGTH = 8;

/** The message of an account reason, or null for a reason without one. */
export function accountMessage(reason: string): string | null {
  switch (reason) {
    case "network":
      return tr("network", "The server could not be reached. Please check your connection and try again.", "account-message");
    case "rate-limited":
      return tr("rate-limited", "Too many attempts. Please wait a few minutes and try again.", "account-message");
    case "server-error":
      return tr("server-error", "Something went wrong on our side. Please try again later.", "account-message");
    case "invalid-email":
      return tr("invalid-email", "Please enter a real email address. You need it to confirm the account and to reset a forgotten password.", "account-message");
    case "weak-password":
      return tr("weak-password", "Please choose a password of at least 8 characters.", "account-message");
    case "invalid-token":
      return tr("invalid-token", "This link is no longer valid. It may have expired or been used already. Please request a new one.", "account-message");
    case "bad-credentials":
      return tr("bad-credentials", "Wrong email address or password.", "account-message");
    case "email-not-verified":
      return tr("email-not-verified", "Please confirm your email address first. Open the link in the email we sent when the account was created.", "account-message");
    case "must-reset":
      return tr("must-reset", "This account needs a new password. Please reset your password.", "account-message");
    case "blocked":
      return tr("blocked", "This account is not active. Please contact support.", "account-message");
    case "wrong-password":
      return tr("wrong-password", "The password is not correct.", "account-message");
    case "signed-out":
      return tr("signed-out", "Your session has ended. Please sign in again.", "account-message");
    default:
      return null;
  }
}

/**
 * The address rule of account creation: exactly one "@" not at the start, no
 * white space, and a domain of at least two non-empty dot-separated parts whose
 * last part is two or more letters.
 */
export function isAccountEmail(address: string): boolean {
  if (/\s/.test(address)) return false;
  const at = address.indexOf("@");
  if (at <= 0 || address.indexOf("@", at + 1) >= 0) return false;
  const parts = address.slice(at + 1).split(".");
  return parts.length >= 2 && parts.every((part) => part !== "") && /^[A-Za-z]{2,}$/.test(parts[parts.length - 1]!);
}

interface Field {
  label: HTMLLabelElement;
  input: HTMLInputElement;
}

function field(caption: string, type: string, value: string, autocomplete: AutoFill, className: string): Field {
  const label = element("label", `account-field ${className}`);
  const input = element("input", "account-input");
  input.type = type;
  input.value = value;
  input.autocomplete = autocomplete;
  label.append(element("span", "account-caption", caption), input);
  return { label, input };
}

/** A password field with its show or hide toggle. */
function passwordField(caption: string, autocomplete: AutoFill, className: string): Field {
  const result = field(caption, "password", "", autocomplete, className);
  const toggle = element("button", "account-password-toggle");
  toggle.type = "button";
  const show = tr("password/show", "Show password", "server-login-dialog");
  const hide = tr("password/hide", "Hide password", "server-login-dialog");
  const refresh = () => {
    const hidden = result.input.type === "password";
    toggle.title = hidden ? show : hide;
    toggle.setAttribute("aria-label", toggle.title);
    toggle.textContent = hidden ? "👁" : "⦸";
  };
  toggle.addEventListener("click", () => {
    result.input.type = result.input.type === "password" ? "text" : "password";
    refresh();
  });
  refresh();
  result.label.append(toggle);
  return result;
}

/** Runs `request` on OK with OK disabled meanwhile; a failure shows its message and keeps the dialog open. */
function accountDialog(
  title: string,
  content: HTMLElement,
  okText: string,
  request: () => Promise<string | null>,
  first: HTMLInputElement,
): Promise<boolean> {
  const message = element("div", "account-error");
  message.setAttribute("role", "alert");
  content.append(message);
  let enableOk: (enabled: boolean) => void = () => {};
  return openDialog(title, content, ["CLOSE", "OK"], {
    modal: true,
    texts: { OK: okText, CLOSE: tr("cancel", "Cancel", "server-login-dialog") },
    onOpen: () => first.focus(),
    okEnabler: (enable) => (enableOk = enable),
    veto: async (result) => {
      if (result !== "OK") return true;
      enableOk(false);
      message.textContent = "";
      try {
        const failure = await request();
        if (failure !== null) message.textContent = failure;
        return failure === null;
      } finally {
        enableOk(true);
      }
    },
  }).then((result) => result === "OK");
}

const failureText = (answer: AccountAnswer, fallback: string): string => accountMessage(answer.reason ?? "") ?? fallback;

/** The sign-in dialog; answers whether the user signed in. */
export async function showSignInDialog(client: ServerClient, address = ""): Promise<boolean> {
  const content = element("div", "account-dialog server-login-dialog");
  const email = field(tr("email", "Email address", "server-login-dialog"), "email", address, "username", "account-email");
  const password = passwordField(tr("password", "Password", "server-login-dialog"), "current-password", "account-password");
  const other = element("div", "account-other");
  other.append(element("span", "account-other-text", tr("no-account", "No account yet, or forgot your password?", "server-login-dialog")));
  let next: (() => Promise<unknown>) | null = null;
  const link = (text: string, className: string, open: () => Promise<unknown>) => {
    const button = element("button", `account-link ${className}`, text);
    button.type = "button";
    button.addEventListener("click", () => {
      next = open;
      void closeTopDialog("CLOSE");
    });
    other.append(button);
  };
  link(tr("create-account", "Create account", "server-login-dialog"), "account-create", () => showCreateAccountDialog(client, email.input.value.trim()));
  link(tr("reset-password", "Reset password", "server-login-dialog"), "account-reset", () => showPasswordResetDialog(client, email.input.value.trim()));
  content.append(email.label, password.label, other);
  email.input.addEventListener("keydown", (event) => {
    if (event.key !== "Enter") return;
    event.preventDefault();
    password.input.focus();
  });
  password.input.addEventListener("keydown", (event) => {
    if (event.key !== "Enter") return;
    event.preventDefault();
    content.closest(".vukla-dialog")?.querySelector<HTMLButtonElement>('button[data-result="OK"]')?.click();
  });
  const signedIn = await accountDialog(
    tr("title", "Sign in", "server-login-dialog"),
    content,
    tr("sign-in", "Sign in", "server-login-dialog"),
    async () => {
      const answer = await client.signIn(email.input.value.trim(), password.input.value);
      if (answer.success && client.isLoggedIn) return null;
      return answer.success ? tr("failed", "Sign-in failed", "server-login-dialog") : failureText(answer, tr("failed", "Sign-in failed", "server-login-dialog"));
    },
    address === "" ? email.input : password.input,
  );
  if (next !== null) await (next as () => Promise<unknown>)();
  return signedIn;
}

/** The account creation dialog; answers whether the account was requested. */
export function showCreateAccountDialog(client: ServerClient, address = ""): Promise<boolean> {
  const content = element("div", "account-dialog server-signup-dialog");
  const email = field(tr("email", "Email address", "server-login-dialog"), "email", address, "username", "account-email");
  const name = field(tr("display-name", "Display name", "server-login-dialog"), "text", "", "name", "account-name");
  const password = passwordField(tr("new-password", "Password (at least 8 characters)", "server-login-dialog"), "new-password", "account-password");
  const confirm = passwordField(tr("confirm-password", "Confirm new password", "server-login-dialog"), "new-password", "account-confirm");
  content.append(email.label, name.label, password.label, confirm.label);
  return accountDialog(
    tr("create-title", "Create account", "server-login-dialog"),
    content,
    tr("create", "Create", "server-login-dialog"),
    async () => {
      const address = email.input.value.trim();
      if (!isAccountEmail(address)) return accountMessage("invalid-email");
      if (password.input.value.length < MIN_PASSWORD_LENGTH) return accountMessage("weak-password");
      if (password.input.value !== confirm.input.value) return tr("password-mismatch", "The passwords do not match", "server-login-dialog");
      const answer = await client.createAccount(address, name.input.value.trim(), password.input.value);
      if (!answer.success) return failureText(answer, tr("create-failed", "The account could not be created", "server-login-dialog"));
      notify("info", tr("create-done", "Please check your inbox: we have sent you an email that shows how to continue.", "server-login-dialog"));
      return null;
    },
    address === "" ? email.input : name.input,
  );
}

/** The password reset dialog; answers whether the link was requested. */
export function showPasswordResetDialog(client: ServerClient, address = ""): Promise<boolean> {
  const content = element("div", "account-dialog server-reset-dialog");
  content.append(element("p", "account-text", tr("reset-text", "Enter the email address of your account. We will send you a link to set a new password.", "server-login-dialog")));
  const email = field(tr("email", "Email address", "server-login-dialog"), "email", address, "username", "account-email");
  content.append(email.label);
  return accountDialog(
    tr("reset-title", "Reset password", "server-login-dialog"),
    content,
    tr("send-link", "Send link", "server-login-dialog"),
    async () => {
      const answer = await client.requestPasswordReset(email.input.value.trim());
      if (!answer.success) return failureText(answer, tr("reset-failed", "The link to reset the password could not be sent", "server-login-dialog"));
      notify("info", tr("reset-done", "If there is an account with this address, we have sent it a link to reset the password.", "server-login-dialog"));
      return null;
    },
    email.input,
  );
}
