// The book guide's pager: which slide is current while the slides scroll.

/**
 * The slide shown in a pager one window wide: the one at least `share` visible at this scroll offset,
 * else the previous one (between two slides neither may be).
 */
export function pagerSlideAt(scrollLeft: number, width: number, count: number, previous: number, share = 0.6): number {
  if (!(width > 0) || count <= 0) return previous;
  for (let i = 0; i < count; i++) {
    const visible = 1 - Math.abs(scrollLeft - i * width) / width;
    if (visible >= share) return i;
  }
  return previous;
}
