// The title and access-code screen.
#pragma once

// Called by RunFrame on every tick of the title scene: draws one complete title
// frame into the back buffer, without presenting it.
void SceneTitleFrame();
