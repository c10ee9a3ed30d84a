/*
 * Builds two lists of French texts in which a text's place, counted from 1, is the error code it
 * explains. The lists hold no codes, so order and length are all that tie a text to its error.
 * DEF_ERROR builds both tables for each error and looks texts up by OSCODE in the first and by
 * GENCODE in the second. Codes without a text of their own get a filler text, so that the later
 * ones keep their places.
 */
#include "handler/tables.h"

#include "platform/rt/cp437.h"

namespace gesterr {

// Built in five steps: 36 texts, filler up to 49, 23 texts for 50 to 72, filler up to 79, nine
// texts for 80 to 88. A text added or dropped inside a block shifts those after it as far as the
// next resize, and in the last block as far as the end.
TextTable dos_error_table() {
    // One string serves both for single codes inside the blocks, 14 and 81, and for the two filled
    // runs.
    const std::string reserved = "Réservé"_cp;
    TextTable t = {
        "Numéro de fonction incorrect"_cp,               // 1 dos::kInvalidFunction
        "Fichier introuvable"_cp,                        // 2 dos::kFileNotFound
        "Chemin introuvable"_cp,                         // 3 dos::kPathNotFound
        "Trop de fichiers ouverts"_cp,                   // 4 dos::kTooManyOpenFiles
        "Accés refusé"_cp,                               // 5 dos::kAccessDenied: this spelling, unlike 65
        "Handle incorrect"_cp,                           // 6 dos::kInvalidHandle
        "Blocs de contrôle mémoire détruits"_cp,
        "Mémoire insuffisante"_cp,                       // 8 dos::kNotEnoughMemory
        "Adresse de zone mémoire incorrecte"_cp,
        "Environnement incorrect"_cp,                    // 10
        "Format incorrect"_cp,                           // 11 dos::kBadFormat
        "Code d'accés incorrect"_cp,                     // 12 dos::kInvalidAccessCode
        "Données non valides"_cp,
        reserved,
        "Référence de disque incorrecte"_cp,             // 15 dos::kInvalidDrive
        "Tentative de destruction du répertoire courant"_cp,
        "Périphérique différent"_cp,                     // 17 dos::kNotSameDevice
        "Plus de fichiers à rechercher"_cp,
        "Tentative d'écriture sur disquette protégée"_cp,
        "Unité inconnue"_cp,                             // 20
        "Lecteur pas prêt"_cp,
        "Commande non valide"_cp,
        "Erreur de données (CRC)"_cp,
        "Longueur de structure incorrecte"_cp,
        "Erreur de recherche sur fichier"_cp,            // 25 dos::kSeekError
        "Type de support non valide"_cp,
        "Secteur introuvable"_cp,
        "Plus de papier dans l'Imprimante"_cp,
        "Erreur d'écriture"_cp,                          // 29 dos::kWriteFault
        "Erreur de lecture"_cp,                          // 30 dos::kReadFault
        "Défaillance générale"_cp,                       // 31 dos::kGeneralFailure
        "Violation des règles de partage"_cp,            // 32 dos::kSharingViolation
        "Violation des règles de verrouillage"_cp,       // 33 dos::kLockViolation
        "Changement de disque non valide"_cp,
        "FCB non disponible"_cp,                         // 35
        "Dépassement du tampon partagé"_cp,
    };
    // resize takes the final length, not the number to add: 36 entries become 49, 13 of them new.
    // The next block therefore starts at 50 whatever the length of the first, but a first block
    // longer than 49 would lose its end.
    t.resize(49, reserved);                              // 37 to 49
    t.insert(t.end(), {
        "Requête de réseau non valide"_cp,               // 50
        "Système satellite hors écoute"_cp,
        "Nom dupliqué sur le réseau"_cp,
        "Nom existant sur le réseau"_cp,
        "Réseau occupé"_cp,
        "Périphérique de réseau supprimé"_cp,            // 55
        "Limite de commande BIOS excédée"_cp,
        "Erreur matériel de l'adaptateur réseau"_cp,
        "Réponse non valide du réseau"_cp,
        "Erreur de réseau"_cp,
        "Adaptateur satellite incompatible"_cp,          // 60
        "File d'attente d'impression pleine"_cp,
        "Pas d'espace pour le fichier d'impression"_cp,
        "Plus de place pour le fichier d'impression"_cp,
        "Nom du réseau supprimé"_cp,
        "Accès refusé"_cp,                               // 65
        "Type de périphérique de réseau incorrect"_cp,
        "Nom de réseau introuvable"_cp,
        "Limite de nom de réseau excédée"_cp,
        "Session du NETBIOS excédé"_cp,
        "Pause temporaire"_cp,                           // 70
        "Requête de réseau refusé"_cp,
        "Pause de redirection"_cp,
    });
    // The second block ends at 72, so seven fillers are added and the next text lands on 80.
    t.resize(79, reserved);                              // 73 to 79
    t.insert(t.end(), {
        "Fichier existant"_cp,                           // 80 dos::kFileExists
        reserved,
        "Impossible de créer un répertoire"_cp,
        "Echec au niveau de INT 24H"_cp,
        "Trop de redirections"_cp,
        "Redirection répétée"_cp,                        // 85
        "Mot de passe invalide"_cp,
        "Paramètre non valide"_cp,                       // 87 dos::kInvalidParameter
        "Erreur d'écriture réseau"_cp,                   // 88
    });
    return t;
}

// The gaps are written out one by one here, and no resize realigns the list: an entry lost near
// the top would give each later code its neighbour's text, and code 21 would read "Fermeture"
// instead of "Ouverture".
TextTable generic_error_table() {
    // Stands at 9, 10, 17 to 19 and 26 to 29, so that these codes still give the dialog a text; a
    // shorter list would also move the codes behind them.
    const std::string undefined = "Indéfinie"_cp;
    return {
        "Mauvais Argument"_cp,                           // 1
        "Accès tableau"_cp,
        "Dépassement de chaîne"_cp,
        "Dépassement numérique"_cp,
        "Division par zéro"_cp,                          // 5
        "Problème numérique"_cp,
        "Syntaxe"_cp,
        "Trop complexe"_cp,
        undefined,
        undefined,                                       // 10
        "Variable indéfinie"_cp,
        "Fonction non définie"_cp,
        "Pas de méthode"_cp,
        "Variable inexistante"_cp,
        "Pas d'alias"_cp,                                // 15
        "Pas de méthode exportée"_cp,
        undefined,
        undefined,
        undefined,
        "Création"_cp,                                   // 20
        "Ouverture"_cp,
        "Fermeture"_cp,
        "Lecture"_cp,
        "Ecriture"_cp,
        "Erreur de l'imprimante"_cp,                     // 25
        undefined,
        undefined,
        undefined,
        undefined,
        "Non supporté"_cp,                               // 30
        "Trop d'index ouverts"_cp,
        "Corruption fichier"_cp,
        "Type de données"_cp,
        "Erreur longueur de données"_cp,
        "Pas de fichier"_cp,                             // 35
        "Pas d'index"_cp,
        "Violation de partage"_cp,
        "Erreur de verrouillage"_cp,
        "Lecture seule"_cp,
        "Echec verrou APPEND"_cp,                        // 40
    };
}

}  // namespace gesterr
