-- The Russian texts of the installer, written into the database wixl built
-- (code page 1251 by then). One statement per line; build-msi.sh runs each
-- with msibuild and checks that no "ru:" stand-in of zorvel.wxs is left.
UPDATE `Property` SET `Value` = 'Зорвел' WHERE `Property` = 'ProductName'
UPDATE `Feature` SET `Title` = 'Зорвел' WHERE `Feature` = 'Complete'
UPDATE `Shortcut` SET `Name` = 'ZORVEL|Зорвел' WHERE `Shortcut` = 'StartMenuShortcut'
UPDATE `Shortcut` SET `Description` = 'Определение пола по признакам черепа' WHERE `Shortcut` = 'StartMenuShortcut'
UPDATE `LaunchCondition` SET `Description` = 'Уже установлена более новая версия программы «Зорвел».' WHERE `Condition` = 'NOT WIX_DOWNGRADE_DETECTED'
-- The defaults of the settings key, as the program's first start writes them.
UPDATE `Registry` SET `Value` = 'Медико - криминалистическое отделение * Тавринское Обл. Бюро СМЭ' WHERE `Registry` = 'DefaultTitle'
UPDATE `Registry` SET `Value` = 'Воронцов А.В.' WHERE `Registry` = 'DefaultName1'
UPDATE `Registry` SET `Value` = 'Белова Н.С.' WHERE `Registry` = 'DefaultName2'
UPDATE `Registry` SET `Value` = 'Громов И.П.' WHERE `Registry` = 'DefaultName3'
UPDATE `Registry` SET `Value` = 'Ларионова Е.М.' WHERE `Registry` = 'DefaultName4'
