// The home tab with the application's share action (sharing lives with the settings, above the books).

import { HomeScreen } from '../../books/library/HomeScreen';
import { shareApp } from '../settings/shareApp';

export default function HomeTab() {
  return <HomeScreen shareApp={shareApp} />;
}
