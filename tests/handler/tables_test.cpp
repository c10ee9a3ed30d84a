/*
 * Pins the two error-text tables against complete copies written out here, so a changed, missing
 * or shifted text fails with its code number. Codes start at 1 while the arrays start at 0, and
 * one helper walks both tables with that offset. The whole-table comparison is made in the host's
 * encoding; separate checks look at the raw code page 437 bytes and at codes that have no entry.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>

#include "handler/tables.h"
#include "platform/rt/cp437.h"

namespace gesterr {
namespace {

// Both tables whole, in their order; position k is the text of code k.
const char* const kDosTexts[] = {
    "Numéro de fonction incorrect",  // 1
    "Fichier introuvable",
    "Chemin introuvable",
    "Trop de fichiers ouverts",
    "Accés refusé",  // 5
    "Handle incorrect",
    "Blocs de contrôle mémoire détruits",
    "Mémoire insuffisante",
    "Adresse de zone mémoire incorrecte",
    "Environnement incorrect",  // 10
    "Format incorrect",
    "Code d'accés incorrect",
    "Données non valides",
    "Réservé",
    "Référence de disque incorrecte",  // 15
    "Tentative de destruction du répertoire courant",
    "Périphérique différent",
    "Plus de fichiers à rechercher",
    "Tentative d'écriture sur disquette protégée",
    "Unité inconnue",  // 20
    "Lecteur pas prêt",
    "Commande non valide",
    "Erreur de données (CRC)",
    "Longueur de structure incorrecte",
    "Erreur de recherche sur fichier",  // 25
    "Type de support non valide",
    "Secteur introuvable",
    "Plus de papier dans l'Imprimante",
    "Erreur d'écriture",
    "Erreur de lecture",  // 30
    "Défaillance générale",
    "Violation des règles de partage",
    "Violation des règles de verrouillage",
    "Changement de disque non valide",
    "FCB non disponible",  // 35
    "Dépassement du tampon partagé",
    "Réservé", "Réservé", "Réservé", "Réservé", "Réservé", "Réservé", "Réservé",  // 37 to 43
    "Réservé", "Réservé", "Réservé", "Réservé", "Réservé", "Réservé",  // 44 to 49
    "Requête de réseau non valide",  // 50
    "Système satellite hors écoute",
    "Nom dupliqué sur le réseau",
    "Nom existant sur le réseau",
    "Réseau occupé",
    "Périphérique de réseau supprimé",  // 55
    "Limite de commande BIOS excédée",
    "Erreur matériel de l'adaptateur réseau",
    "Réponse non valide du réseau",
    "Erreur de réseau",
    "Adaptateur satellite incompatible",  // 60
    "File d'attente d'impression pleine",
    "Pas d'espace pour le fichier d'impression",
    "Plus de place pour le fichier d'impression",
    "Nom du réseau supprimé",
    "Accès refusé",  // 65
    "Type de périphérique de réseau incorrect",
    "Nom de réseau introuvable",
    "Limite de nom de réseau excédée",
    "Session du NETBIOS excédé",
    "Pause temporaire",  // 70
    "Requête de réseau refusé",
    "Pause de redirection",
    "Réservé", "Réservé", "Réservé", "Réservé", "Réservé", "Réservé", "Réservé",  // 73 to 79
    "Fichier existant",  // 80
    "Réservé",
    "Impossible de créer un répertoire",
    "Echec au niveau de INT 24H",
    "Trop de redirections",
    "Redirection répétée",  // 85
    "Mot de passe invalide",
    "Paramètre non valide",
    "Erreur d'écriture réseau",
};

// Position alone gives the code, so the repeated "Indéfinie" entries must stay: they fill codes 9,
// 10, 17 to 19 and 26 to 29. Dropping the one at 10 would move "Ouverture" from 21 to 20 and every
// later text with it.
const char* const kGenericTexts[] = {
    "Mauvais Argument",  // 1
    "Accès tableau",
    "Dépassement de chaîne",
    "Dépassement numérique",
    "Division par zéro",  // 5
    "Problème numérique",
    "Syntaxe",
    "Trop complexe",
    "Indéfinie",
    "Indéfinie",  // 10
    "Variable indéfinie",
    "Fonction non définie",
    "Pas de méthode",
    "Variable inexistante",
    "Pas d'alias",  // 15
    "Pas de méthode exportée",
    "Indéfinie",
    "Indéfinie",
    "Indéfinie",
    "Création",  // 20
    "Ouverture",
    "Fermeture",
    "Lecture",
    "Ecriture",
    "Erreur de l'imprimante",  // 25
    "Indéfinie",
    "Indéfinie",
    "Indéfinie",
    "Indéfinie",
    "Non supporté",  // 30
    "Trop d'index ouverts",
    "Corruption fichier",
    "Type de données",
    "Erreur longueur de données",
    "Pas de fichier",  // 35
    "Pas d'index",
    "Violation de partage",
    "Erreur de verrouillage",
    "Lecture seule",
    "Echec verrou APPEND",  // 40
};

void expect_table(const TextTable& table, const char* const* texts, std::size_t count) {
    // A wrong size leaves the helper here, before the loop can add a failure for each shifted or
    // absent code.
    ASSERT_EQ(table.size(), count);
    for (std::size_t k = 1; k <= count; ++k)
        EXPECT_EQ(cp437::to_host(table_text(table, static_cast<double>(k))), texts[k - 1])
            << "code " << k;
}

// The expected count comes from the array itself, 88 here, so a text added on one side only fails
// the size check.
TEST(ErrorTables, DosTextsWhole) { expect_table(dos_error_table(), kDosTexts, std::size(kDosTexts)); }

TEST(ErrorTables, GenericTextsWhole) {
    expect_table(generic_error_table(), kGenericTexts, std::size(kGenericTexts));
}

// These literals bypass to_host, so the stored bytes themselves are compared. A hex escape takes
// in every hex digit after it: "\x82s" works because s is not one, whereas a following letter from
// a to f would need the literal split.
TEST(ErrorTables, TextsAreCodePage437) {
    // "é" is byte 82h, "è" 8Ah, "à" 85h in code page 437.
    EXPECT_EQ(table_text(dos_error_table(), 5), "Acc\x82s refus\x82");
    // Codes 5 and 65 differ in their accent, "Accés" against "Accès", and each spelling is
    // expected as it stands.
    EXPECT_EQ(table_text(dos_error_table(), 65), "Acc\x8As refus\x82");
    EXPECT_EQ(table_text(dos_error_table(), 18), "Plus de fichiers \x85 rechercher");
}

TEST(ErrorTables, CodesOutsideGiveEmptyText) {
    const TextTable table = dos_error_table();
    // 0 and 89 sit just outside the 88 codes. 2.5 must become neither 2 nor 3, 1e300 fits no
    // integer type, so the range has to be tested before any conversion, and NaN makes every
    // ordered comparison false, so a test for "too low or too high" alone would let it through.
    for (double code : {0.0, -1.0, 89.0, 1e300, -1e300, 2.5, std::nan("")})
        EXPECT_EQ(table_text(table, code), "") << code;
    // 41 is one past this table's 40 texts, yet it is a valid code in the DOS table, so the limit
    // has to follow the table passed in.
    EXPECT_EQ(table_text(generic_error_table(), 41), "");
}

}  // namespace
}  // namespace gesterr
