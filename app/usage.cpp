/*
 * Builds the two texts that the program prints and then ends. RunProgram puts one of them in
 * RunOutcome::printed for the Help and Version modes, and FinishRun writes it to standard output.
 * Nothing is printed from here, and neither function keeps any state.
 */
#include "app/usage.h"

namespace lumivel {

std::string UsageText() {
  return R"(Utilisation : lumivel [/s | /c | /p]
              lumivel --root | --window-id FENÊTRE
              lumivel --help | --version

Lumivel est un économiseur d'écran : il montre l'une après l'autre, en plein
écran et à leur taille, les images BMP et JPEG d'un dossier, avec l'une de
douze transitions.

Modes (les deux premiers caractères décident, majuscules comprises) :
  /s, tout autre argument ou aucun   le diaporama ; une touche ou un clic le termine
  /c...                              la boîte « Paramètres », qui écrit Lumivel.par
  /p...                              l'aperçu : le programme se termine aussitôt
Une seule copie tourne à la fois : une deuxième se termine sans rien dire.

Module de XScreenSaver (décidé avant les modes ci-dessus) :
  --window-id FENÊTRE, -window-id FENÊTRE
                      dessine dans cette fenêtre (0x... en hexadécimal, ou décimal)
  XSCREENSAVER_WINDOW dessine dans la fenêtre que XScreenSaver donne à ses modules
  --root, -root       dessine dans la fenêtre racine, sans variable XSCREENSAVER_WINDOW
Le diaporama prend la taille de la fenêtre et laisse les touches et la souris
à son hôte ; SIGTERM ou SIGINT le termine (code 0), de même que la fin de la
fenêtre. Une copie par écran tourne côte à côte. Les messages vont sur la
sortie d'erreur seulement, sans boîte. Dans ~/.xscreensaver :
  programs: "Lumivel" lumivel --root \n\

Paramètres : le fichier Lumivel.par, cherché à côté du programme, puis dans
~/.config/lumivel/ ($XDG_CONFIG_HOME/lumivel/). La boîte « Paramètres » l'écrit
là où elle l'a lu ; sans fichier, à côté du programme quand ce dossier est
accessible en écriture, sinon dans ~/.config/lumivel/. Le diaporama le lit au
démarrage ; sans lui, il dit « Le paramétrage n'a pas été effectué » et se
termine.

Chaque message est aussi écrit sur la sortie d'erreur, sur une ligne :
  Lumivel : Le paramétrage n'a pas été effectué

Codes de sortie :
  0  fin normale
  1  erreur d'exécution (montrée d'abord)
  2  après un message du programme : pas de paramétrage, pas d'images, une
     image disparue, des arguments incorrects

  --help      affiche cette aide
  --version   affiche la version
)";
}

// Starting from a std::string makes each + a concatenation, whereas two plain literals could not
// be added.
std::string VersionText() { return std::string("lumivel ") + LUMIVEL_VERSION + "\n"; }

}  // namespace lumivel
