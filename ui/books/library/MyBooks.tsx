// The user's own books on the home tab ("My books"). The user-books feature draws them; until its rows
// are part of the books feature the home tab shows none.

export function MyBooksRows() {
  return null;
}
