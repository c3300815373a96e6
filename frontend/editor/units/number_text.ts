// Locale-aware number texts: fixed-point digits with the decimal separator
// of the page's locale (read once, with Latin digits).

let separator: string | undefined;

/** The locale's decimal separator, "." when the locale's number formatting cannot tell. */
export function decimalSeparator(): string {
  if (separator === undefined) {
    try {
      const parts = new Intl.NumberFormat(undefined, { numberingSystem: "latn" }).formatToParts(1.5);
      separator = parts.find((part) => part.type === "decimal")?.value ?? ".";
    } catch {
      separator = ".";
    }
  }
  return separator;
}

/** For tests and for a page that changes its locale: the separator is read again on next use. */
export function forgetDecimalSeparator(): void {
  separator = undefined;
}

/** Fixed-point with `digits` digits, the decimal point replaced by the locale's separator. */
export function numberText(value: number, digits: number): string {
  return value.toFixed(digits).replace(".", decimalSeparator());
}
