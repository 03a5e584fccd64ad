/** File name of a board picture made from a title: unsafe characters become spaces, at most 60
 * characters, never empty, always ".png". */
export function boardImageFileName(title?: string | null): string {
  let name = (title ?? '').replace(/[\\/:*?"<>|]/g, ' ');
  name = name.replace(/\s+/g, ' ').trim();
  name = Array.from(name).slice(0, 60).join('');
  name = name.replace(/\.+$/, '').trim();
  if (name === '') name = 'the-co';
  return `${name}.png`;
}
