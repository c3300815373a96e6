// An element of a tag with its class and, when given, its text: the two or
// three lines every hand-built dialog row would otherwise repeat.
export function element<K extends keyof HTMLElementTagNameMap>(tag: K, className: string, text?: string): HTMLElementTagNameMap[K] {
  const created = document.createElement(tag);
  created.className = className;
  if (text !== undefined) created.textContent = text;
  return created;
}
